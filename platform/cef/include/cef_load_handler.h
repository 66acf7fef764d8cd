/*
 * Reports load progress through virtual methods whose default bodies do nothing, so a subclass
 * overrides just the events it needs; CefClient and CefRenderProcessHandler each hand one out from
 * GetLoadHandler, which returns nullptr by default.
 */
#pragma once
/// CefLoadHandler: load progress and load errors (UI thread).

#include "include/cef_base.h"
#include "include/cef_browser.h"

class CefLoadHandler : public virtual CefBaseRefCounted {
 public:
  typedef cef_errorcode_t ErrorCode;
  typedef cef_transition_type_t TransitionType;

  // Unlike the other callbacks it takes no frame: the state belongs to the browser as a whole.
  virtual void OnLoadingStateChange(CefRefPtr<CefBrowser> browser, bool isLoading, bool canGoBack, bool canGoForward) {
    (void)browser, (void)isLoading, (void)canGoBack, (void)canGoForward;
  }
  virtual void OnLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, TransitionType transition_type) {
    (void)browser, (void)frame, (void)transition_type;
  }
  // The status is a plain HTTP number such as 404, not an ErrorCode, which OnLoadError carries.
  virtual void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int httpStatusCode) {
    (void)browser, (void)frame, (void)httpStatusCode;
  }
  /// A load failed; ERR_ABORTED when it was cancelled (stop, or a new navigation).
  virtual void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, ErrorCode errorCode,
                           const CefString& errorText, const CefString& failedUrl) {
    (void)browser, (void)frame, (void)errorCode, (void)errorText, (void)failedUrl;
  }
};
