#pragma once
/// A browser over a WebKitWebView: CefBrowser and CefBrowserHost in one object. All WebKit work
/// happens on TID_UI; operations called elsewhere are moved there.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <mutex>
#include <string>
#include <vector>

#include "browser/Frame.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"

namespace tavrin::engine {

class Browser : public CefBrowser, public CefBrowserHost {
 public:
  /// Makes a browser (UI thread): view, settings, placement, OnAfterCreated, then the load of
  /// `url`. `related` (popups): the view WebKit made for the page that opened it.
  static CefRefPtr<Browser> create(const CefWindowInfo& window_info, CefRefPtr<CefClient> client, const CefString& url,
                                   const CefBrowserSettings& settings, CefRefPtr<CefRequestContext> request_context,
                                   WebKitWebView* popup_view, bool is_popup);
  /// The live browser of `view`, or nullptr (UI thread).
  static CefRefPtr<Browser> from_view(WebKitWebView* view);
  /// Every live browser (UI thread).
  static std::vector<CefRefPtr<Browser>> all();
  /// Destroys every live browser without callbacks (CefShutdown).
  static void destroy_all();
  /// The view a browser of `settings` gets (UI thread; new, floating).
  static WebKitWebView* new_view(const CefBrowserSettings& settings, WebKitWebView* related);

  // CefBrowser
  CefRefPtr<CefBrowserHost> GetHost() override { return this; }
  bool CanGoBack() override;
  void GoBack() override;
  bool CanGoForward() override;
  void GoForward() override;
  bool IsLoading() override;
  void Reload() override;
  void StopLoad() override;
  int GetIdentifier() override { return id_; }
  bool IsSame(CefRefPtr<CefBrowser> that) override;
  bool IsPopup() override { return popup_; }
  CefRefPtr<CefFrame> GetMainFrame() override { return frame_; }
  CefRefPtr<CefFrame> GetFocusedFrame() override { return frame_; }

  // CefBrowserHost
  CefRefPtr<CefBrowser> GetBrowser() override { return this; }
  void CloseBrowser(bool force_close) override;
  bool TryCloseBrowser() override;
  cef_window_handle_t GetWindowHandle() override { return view_; }
  CefRefPtr<CefClient> GetClient() override { return client_; }
  CefRefPtr<CefRequestContext> GetRequestContext() override { return request_context_; }
  void SetFocus(bool focus) override;

  /// Engine side (UI thread): the view while the browser lives and GTK has not destroyed it, else
  /// nullptr.
  WebKitWebView* view() const { return closed_ || destroyed_ ? nullptr : view_; }
  /// Loads `url` into the view (UI thread); a restricted port is reported as ERR_UNSAFE_PORT.
  void load(const std::string& url);
  /// The URL of the main frame's current navigation (for the resource-type rule).
  std::string main_navigation_url() const;

 private:
  Browser(WebKitWebView* view, CefRefPtr<CefClient> client, CefRefPtr<CefRequestContext> context, bool popup);
  ~Browser() override;

  void connect_signals();
  void place(const CefWindowInfo& window_info);
  void start_close();
  void finish_close();
  void schedule_finish_close();

  // WebKit / GTK signal handlers (UI thread).
  static void on_title(WebKitWebView* view, GParamSpec*, Browser* self);
  static void on_uri(WebKitWebView* view, GParamSpec*, Browser* self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, Browser* self);
  static gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri, GError* error, Browser* self);
  static gboolean on_load_failed_tls(WebKitWebView* view, gchar* uri, GTlsCertificate*, GTlsCertificateFlags,
                                     Browser* self);
  static gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit,
                                  Browser* self);
  static GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, Browser* self);
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   Browser* self);
  static gboolean on_authenticate(WebKitWebView* view, WebKitAuthenticationRequest* request, Browser* self);
  static void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, Browser* self);
  static void on_close(WebKitWebView* view, Browser* self);
  static gboolean on_user_message(WebKitWebView* view, WebKitUserMessage* message, Browser* self);
  static void on_hierarchy_changed(GtkWidget* widget, GtkWidget* previous, Browser* self);
  static void on_view_destroy(GtkWidget* widget, Browser* self);
  static gboolean on_own_window_delete(GtkWidget* window, GdkEvent*, Browser* self);

  // Popups: decided in "create" (links) or at "ready-to-show" (window.open, whose features are
  // known only then).
  bool decide_popup(const std::string& target_url, cef_window_open_disposition_t disposition, bool user_gesture,
                    const CefPopupFeatures& features, WebKitWebView* popup_view);

  WebKitWebView* view_;  // our own reference (sunk at creation)
  GtkWidget* own_window_ = nullptr;  // top-level window the engine made (no parent view given)
  CefRefPtr<CefClient> client_;
  CefRefPtr<CefRequestContext> request_context_;
  CefRefPtr<Frame> frame_;
  const bool popup_;
  int id_ = 0;
  bool load_failed_ = false;
  bool closing_ = false;
  bool do_close_called_ = false;
  bool closed_ = false;
  bool finish_scheduled_ = false;
  bool in_window_ = false;  // the view has been inside a top-level window
  bool destroyed_ = false;  // GTK has destroyed the view
  CefBrowserSettings settings_;  // given to popups as their starting settings
  IMPLEMENT_REFCOUNTING(Browser);
};

}  // namespace tavrin::engine
