#pragma once
/// Names and argument layout of the message router's process messages (both sides).

#include <string>

#include "include/wrapper/cef_message_router.h"

namespace tavrin::renderer {

/// The three messages of one router configuration, named after its query function so that
/// routers of different configurations do not take each other's messages:
/// - query  (page → browser): [context id, request id, request text, persistent, sender URL]
///   (the sender URL is that of the document whose context asked)
/// - cancel (page → browser): [context id, request id, or kAllRequests for the whole context]
/// - answer (browser → page): [context id, request id, success, response or error text, error code]
struct RouterMessages {
  explicit RouterMessages(const CefMessageRouterConfig& config)
      : query(config.js_query_function.ToString() + ".query"),
        cancel(config.js_query_function.ToString() + ".cancel"),
        answer(config.js_query_function.ToString() + ".answer") {}

  static constexpr int kAllRequests = -1;

  std::string query;
  std::string cancel;
  std::string answer;
};

}  // namespace tavrin::renderer
