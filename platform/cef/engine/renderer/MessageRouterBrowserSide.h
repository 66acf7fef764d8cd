#pragma once
/// The browser-process side of the message router.

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "renderer/RouterMessages.h"
#include "include/wrapper/cef_message_router.h"

namespace tavrin::renderer {

/// Hands page queries to the handlers in order and carries their answers back. All operations on
/// the UI thread; a query's Callback may be answered from any thread (the answer is sent from the
/// UI thread).
class MessageRouterBrowserSide : public CefMessageRouterBrowserSide {
 public:
  static CefRefPtr<MessageRouterBrowserSide> Make(const CefMessageRouterConfig& config);

  ~MessageRouterBrowserSide() override;

  bool AddHandler(Handler* handler, bool first) override;
  bool RemoveHandler(Handler* handler) override;
  void CancelPending(CefRefPtr<CefBrowser> browser, Handler* handler) override;
  int GetPendingCount(CefRefPtr<CefBrowser> browser, Handler* handler) override;
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser) override;
  void OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) override;
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                CefProcessId source_process, CefRefPtr<CefProcessMessage> message) override;

  /// UI thread: sends a query's answer to its page; `final` ends the query.
  void Deliver(int64 query_id, bool success, const CefString& text, int error_code, bool final);

 private:
  class QueryCallback;
  struct PendingQuery {
    int browser_id;
    CefRefPtr<CefBrowser> browser;
    CefRefPtr<CefFrame> frame;
    int context_id;
    int request_id;
    bool persistent;
    Handler* handler;  // the handler that took the query; nullptr while the handlers are asked
    CefRefPtr<QueryCallback> callback;
  };

  explicit MessageRouterBrowserSide(const CefMessageRouterConfig& config);
  void HandleQuery(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefListValue> args);
  void CancelByPage(CefRefPtr<CefBrowser> browser, int context_id, int request_id);
  /// Ends pending queries matching `match`, telling their handlers.
  template <typename Match>
  void CancelWhere(Match match);

  RouterMessages names_;
  std::vector<Handler*> handlers_;
  std::map<int64, PendingQuery> pending_;
  int64 next_query_id_ = 1;
  IMPLEMENT_REFCOUNTING(MessageRouterBrowserSide);
};

}  // namespace tavrin::renderer
