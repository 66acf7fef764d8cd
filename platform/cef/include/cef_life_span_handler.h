#pragma once
/// CefLifeSpanHandler: popups, creation and closing of browsers (UI thread).

#include "include/cef_base.h"
#include "include/cef_browser.h"

class CefClient;

class CefLifeSpanHandler : public virtual CefBaseRefCounted {
 public:
  typedef cef_window_open_disposition_t WindowOpenDisposition;

  /// A page asks for a new window; true cancels it. The out-arguments may change the popup's
  /// window, client and settings (defaults: a new top-level window, this browser's client).
  virtual bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& target_url,
                             const CefString& target_frame_name, WindowOpenDisposition target_disposition,
                             bool user_gesture, const CefPopupFeatures& popupFeatures, CefWindowInfo& windowInfo,
                             CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                             CefRefPtr<CefDictionaryValue>& extra_info, bool* no_javascript_access) {
    (void)browser, (void)frame, (void)target_url, (void)target_frame_name, (void)target_disposition;
    (void)user_gesture, (void)popupFeatures, (void)windowInfo, (void)client, (void)settings, (void)extra_info;
    (void)no_javascript_access;
    return false;
  }
  /// The browser exists.
  virtual void OnAfterCreated(CefRefPtr<CefBrowser> browser) { (void)browser; }
  /// Closing has been asked for; false lets the engine close the browser's top-level window.
  virtual bool DoClose(CefRefPtr<CefBrowser> browser) {
    (void)browser;
    return false;
  }
  /// Last call for the browser before it is gone.
  virtual void OnBeforeClose(CefRefPtr<CefBrowser> browser) { (void)browser; }
};
