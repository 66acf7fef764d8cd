#pragma once
/// The message router: page queries ("query function" in every page context) answered by handlers in
/// the browser process, carried as process messages.

#include "include/cef_base.h"
#include "include/cef_browser.h"
#include "include/cef_process_message.h"
#include "include/cef_v8.h"

/// Names of the window functions and the router's message names.
struct CefMessageRouterConfig {
  CefMessageRouterConfig() : js_query_function("cefQuery"), js_cancel_function("cefQueryCancel") {}
  /// window.<js_query_function>({request, persistent, onSuccess, onFailure}) → query id.
  CefString js_query_function;
  /// window.<js_cancel_function>(query id).
  CefString js_cancel_function;
};

/// Browser-process side (UI thread).
class CefMessageRouterBrowserSide : public virtual CefBaseRefCounted {
 public:
  /// Answers one query from any thread; the answer reaches the page from the UI thread. Only the
  /// first answer counts (a persistent query takes successes until its first failure); answers after
  /// the query was cancelled are dropped.
  class Callback : public virtual CefBaseRefCounted {
   public:
    virtual void Success(const CefString& response) = 0;
    virtual void Failure(int error_code, const CefString& error_message) = 0;
  };

  /// Takes queries (UI thread). Not counted: the caller keeps it alive while it is added.
  class Handler {
   public:
    typedef CefMessageRouterBrowserSide::Callback Callback;
    /// True when this handler takes the query (and answers `callback` now or later).
    virtual bool OnQuery(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int64 query_id,
                         const CefString& request, bool persistent, CefRefPtr<Callback> callback) {
      (void)browser, (void)frame, (void)query_id, (void)request, (void)persistent, (void)callback;
      return false;
    }
    /// A taken query was cancelled (page call, browser closed, web process ended).
    virtual void OnQueryCanceled(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int64 query_id) {
      (void)browser, (void)frame, (void)query_id;
    }
    virtual ~Handler() {}
  };

  static CefRefPtr<CefMessageRouterBrowserSide> Create(const CefMessageRouterConfig& config);

  /// Adds `handler` first or last; false when it is already added. Each query goes to the handlers
  /// in order until one takes it; when none does, it fails with -1 "The query has been canceled".
  virtual bool AddHandler(Handler* handler, bool first) = 0;
  virtual bool RemoveHandler(Handler* handler) = 0;
  /// Cancels the pending queries of `browser` (all browsers when nullptr) for `handler` (all when nullptr).
  virtual void CancelPending(CefRefPtr<CefBrowser> browser, Handler* handler) = 0;
  virtual int GetPendingCount(CefRefPtr<CefBrowser> browser, Handler* handler) = 0;
  /// From CefLifeSpanHandler::OnBeforeClose: cancels the browser's pending queries.
  virtual void OnBeforeClose(CefRefPtr<CefBrowser> browser) = 0;
  /// From CefRequestHandler::OnRenderProcessTerminated: cancels the browser's pending queries.
  virtual void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser) = 0;
  /// From CefRequestHandler::OnBeforeBrowse of a main frame.
  virtual void OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) = 0;
  /// From CefClient::OnProcessMessageReceived; true for the router's own messages.
  virtual bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                        CefProcessId source_process, CefRefPtr<CefProcessMessage> message) = 0;
};

/// Web-process side (renderer thread).
class CefMessageRouterRendererSide : public virtual CefBaseRefCounted {
 public:
  static CefRefPtr<CefMessageRouterRendererSide> Create(const CefMessageRouterConfig& config);

  virtual int GetPendingCount(CefRefPtr<CefBrowser> browser, CefRefPtr<CefV8Context> context) = 0;
  /// From CefRenderProcessHandler::OnContextCreated: installs the two window functions.
  virtual void OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                CefRefPtr<CefV8Context> context) = 0;
  /// From CefRenderProcessHandler::OnContextReleased: cancels the context's pending queries.
  virtual void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                 CefRefPtr<CefV8Context> context) = 0;
  /// From CefRenderProcessHandler::OnProcessMessageReceived; true for the router's own messages.
  virtual bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                        CefProcessId source_process, CefRefPtr<CefProcessMessage> message) = 0;
};
