#pragma once
/// CefRequestHandler: navigation, resource handling, credentials and render-process end.

#include "include/cef_auth_callback.h"
#include "include/cef_base.h"
#include "include/cef_browser.h"
#include "include/cef_request.h"
#include "include/cef_resource_request_handler.h"

class CefRequestHandler : public virtual CefBaseRefCounted {
 public:
  typedef cef_termination_status_t TerminationStatus;

  /// A navigation is about to start (UI thread); true cancels it.
  virtual bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
                              bool user_gesture, bool is_redirect) {
    (void)browser, (void)frame, (void)request, (void)user_gesture, (void)is_redirect;
    return false;
  }
  /// The per-request handler of a resource request (TID_IO); nullptr: default handling.
  virtual CefRefPtr<CefResourceRequestHandler> GetResourceRequestHandler(
      CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request, bool is_navigation,
      bool is_download, const CefString& request_initiator, bool& disable_default_handling) {
    (void)browser, (void)frame, (void)request, (void)is_navigation, (void)is_download, (void)request_initiator;
    (void)disable_default_handling;
    return nullptr;
  }
  /// A server or proxy asks for credentials (UI thread). True: `callback` is (or will be)
  /// answered; false cancels the request.
  virtual bool GetAuthCredentials(CefRefPtr<CefBrowser> browser, const CefString& origin_url, bool isProxy,
                                  const CefString& host, int port, const CefString& realm, const CefString& scheme,
                                  CefRefPtr<CefAuthCallback> callback) {
    (void)browser, (void)origin_url, (void)isProxy, (void)host, (void)port, (void)realm, (void)scheme;
    (void)callback;
    return false;
  }
  /// The browser's web process ended (UI thread).
  virtual void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, TerminationStatus status) {
    (void)browser, (void)status;
  }
};
