#pragma once
/// The engine's CefRequestContext. The global one stands for the WebKit context of all browsers;
/// others (CreateContext) serve URL requests, each with its own cookies and cache.

#include <map>
#include <mutex>

#include "include/cef_request_context.h"

namespace tavrin::engine {

class RequestContext : public CefRequestContext {
 public:
  /// The global context (made on first use; its cache path is set by CefInitialize).
  static CefRefPtr<RequestContext> global();
  /// Forgets the global context (CefShutdown).
  static void reset_global();

  RequestContext(bool is_global, const CefString& cache_path, CefRefPtr<CefRequestContextHandler> handler);

  bool IsSame(CefRefPtr<CefRequestContext> other) override { return other.get() == this; }
  bool IsGlobal() override { return global_; }
  CefRefPtr<CefRequestContextHandler> GetHandler() override { return handler_; }
  CefString GetCachePath() override;
  bool HasPreference(const CefString& name) override;
  CefRefPtr<CefValue> GetPreference(const CefString& name) override;
  bool CanSetPreference(const CefString& name) override;
  bool SetPreference(const CefString& name, CefRefPtr<CefValue> value, CefString& error) override;

  /// Engine side: the cache directory (empty: ephemeral).
  void set_cache_path(const CefString& path);
  /// True once "proxy" = {"mode": "auto-detect"} was set: the system's proxy settings apply.
  bool proxy_auto_detect();

 private:
  const bool global_;
  CefRefPtr<CefRequestContextHandler> handler_;
  std::mutex mutex_;
  CefString cache_path_;
  std::map<CefString, CefRefPtr<CefValue>> preferences_;
  bool proxy_auto_detect_ = false;
  IMPLEMENT_REFCOUNTING(RequestContext);
};

}  // namespace tavrin::engine
