#pragma once
/// The registered scheme-handler factories and WebKit's URI-scheme requests they answer.

#include <webkit2/webkit2.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "include/cef_scheme.h"

namespace tavrin::engine {

class SchemeHandlers {
 public:
  static SchemeHandlers& instance();

  /// CefRegisterSchemeHandlerFactory (browser process, after CefInitialize). `domain` empty: every
  /// host. WebKit's own schemes (http, https, file, ...) are refused.
  bool register_factory(const std::string& scheme, const std::string& domain, CefRefPtr<CefSchemeHandlerFactory> f);
  /// CefClearSchemeHandlerFactories (WebKit keeps the schemes; their requests then fail).
  void clear();
  /// The factory for `scheme` and `host` (exact domain first, then the empty domain), or nullptr.
  CefRefPtr<CefSchemeHandlerFactory> find(const std::string& scheme, const std::string& host);

 private:
  static void on_request(WebKitURISchemeRequest* request, gpointer);

  std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, CefRefPtr<CefSchemeHandlerFactory>> factories_;
  std::set<std::string> registered_with_webkit_;  // TID_UI only
};

}  // namespace tavrin::engine
