#pragma once
/// CefBrowser and CefBrowserHost: one browser (a web view) and its host-side operations.

#include <vector>

#include "include/cef_base.h"
#include "include/cef_frame.h"
#include "include/cef_request_context.h"
#include "include/cef_values.h"
#include "include/internal/cef_types.h"

class CefBrowserHost;
class CefClient;

class CefBrowser : public virtual CefBaseRefCounted {
 public:
  virtual CefRefPtr<CefBrowserHost> GetHost() = 0;
  virtual bool CanGoBack() = 0;
  virtual void GoBack() = 0;
  virtual bool CanGoForward() = 0;
  virtual void GoForward() = 0;
  virtual bool IsLoading() = 0;
  virtual void Reload() = 0;
  virtual void StopLoad() = 0;
  /// A process-wide id of this browser (the view's page id), above 0.
  virtual int GetIdentifier() = 0;
  /// True when both refer to the same browser.
  virtual bool IsSame(CefRefPtr<CefBrowser> that) = 0;
  /// True for a browser opened by a page (window.open, target=_blank).
  virtual bool IsPopup() = 0;
  virtual CefRefPtr<CefFrame> GetMainFrame() = 0;
  virtual CefRefPtr<CefFrame> GetFocusedFrame() = 0;
};

class CefBrowserHost : public virtual CefBaseRefCounted {
 public:
  /// Makes a browser in the parent view named by `windowInfo` (none: a new top-level window), calls
  /// the client's OnAfterCreated and starts loading `url`. UI thread. nullptr on failure.
  static CefRefPtr<CefBrowser> CreateBrowserSync(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                                                 const CefString& url, const CefBrowserSettings& settings,
                                                 CefRefPtr<CefDictionaryValue> extra_info,
                                                 CefRefPtr<CefRequestContext> request_context);

  virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
  /// Asks the browser to close: the client's DoClose, then (when it returns false) the browser's
  /// top-level window is closed, then OnBeforeClose. `force_close` skips the page's unload handlers.
  virtual void CloseBrowser(bool force_close) = 0;
  /// Like CloseBrowser(false), but true when the browser may close now (unused pages).
  virtual bool TryCloseBrowser() = 0;
  /// The browser's view (GtkWidget*).
  virtual cef_window_handle_t GetWindowHandle() = 0;
  virtual CefRefPtr<CefClient> GetClient() = 0;
  virtual CefRefPtr<CefRequestContext> GetRequestContext() = 0;
  virtual void SetFocus(bool focus) = 0;
};

/// The host operations under the program's name for them.
typedef CefBrowserHost CefTavrin;
