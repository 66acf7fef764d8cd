/*
 * Keeps a locked table of factories by scheme and domain, and hooks each scheme into WebKit the
 * first time it is registered. WebKit's requests all arrive at one static callback, which starts a
 * SchemeJob. The job looks its factory up at that moment, so replacing or removing a factory takes
 * effect without telling WebKit.
 */
#include "scheme/SchemeHandlers.h"

#include "process/Engine.h"
#include "scheme/SchemeJob.h"
#include "thread/EngineThreads.h"

namespace tavrin::engine {

SchemeHandlers& SchemeHandlers::instance() {
  static SchemeHandlers handlers;
  return handlers;
}

bool SchemeHandlers::register_factory(const std::string& scheme, const std::string& domain,
                                      CefRefPtr<CefSchemeHandlerFactory> factory) {
  static const std::set<std::string> builtin = {"http", "https", "file", "about", "data", "blob", "ws", "wss",
                                                "javascript", "ftp"};
  if (scheme.empty() || builtin.count(scheme) || !Engine::instance().web_context()) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A repeated registration of the same pair replaces the old factory, and a null factory
    // removes the pair.
    if (factory) factories_[{scheme, domain}] = factory;
    else factories_.erase({scheme, domain});
  }
  // This set has no lock, so the step must run on TID_UI. The context is fetched again because a
  // posted call runs later.
  auto register_with_webkit = [this, scheme]() {
    WebKitWebContext* context = Engine::instance().web_context();
    if (!context || registered_with_webkit_.count(scheme)) return;
    registered_with_webkit_.insert(scheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_request, nullptr, nullptr);
  };
  if (EngineThreads::instance().currently_on(TID_UI)) register_with_webkit();
  else post_function(TID_UI, register_with_webkit);
  return true;
}

void SchemeHandlers::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  factories_.clear();
}

CefRefPtr<CefSchemeHandlerFactory> SchemeHandlers::find(const std::string& scheme, const std::string& host) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = factories_.find({scheme, host});
  // With only an empty-domain entry for a scheme, a lookup for any host misses first and then
  // lands here.
  if (it == factories_.end()) it = factories_.find({scheme, std::string()});
  return it == factories_.end() ? nullptr : it->second;
}

void SchemeHandlers::on_request(WebKitURISchemeRequest* request, gpointer) { SchemeJob::start(request); }

}  // namespace tavrin::engine
