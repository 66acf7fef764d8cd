/*
 * Presents one WebKitWebView as a CefBrowser: the view's signals become calls on the client's
 * handlers, and the handlers' answers go back to WebKit. Browser::create connects the signals,
 * enters the browser in the live list, places the view in a parent or in a window of its own,
 * announces it and only then loads. The ways to close meet in finish_close, which runs once, tells
 * the client and takes the browser off the list. Popups start in on_create and pass through
 * decide_popup back to create. GTK and WebKit are used on TID_UI; CloseBrowser and the destructor
 * post there from other threads.
 */
#include "browser/Browser.h"

#include <algorithm>
#include <cstdio>

#include "browser/AuthCallback.h"
#include "browser/ContextMenuParams.h"
#include "browser/MenuModel.h"
#include "context/RequestContext.h"
#include "net/ErrorCodes.h"
#include "net/NetworkProcessRestart.h"
#include "net/ProcessMessage.h"
#include "net/RestrictedPorts.h"
#include "net/Request.h"
#include "process/Engine.h"
#include "thread/EngineThreads.h"
#include "values/ValueVariant.h"

namespace tavrin::engine {

namespace {
// Live browsers, in creation order (TID_UI only).
std::vector<CefRefPtr<Browser>>& live() {
  // The list holds a counted reference, so a browser stays alive without other owners until
  // finish_close or destroy_all takes it out.
  static std::vector<CefRefPtr<Browser>> browsers;
  return browsers;
}

// A font setting "Family, 16 point" names the family before the first comma.
std::string font_family(const cef_string_t& setting) {
  // "Open Sans, 16 point" is cut at index 9 and gives "Open Sans". Without a comma the whole text
  // is the family, and a text of spaces gives an empty string, which set_text skips.
  std::string text = CefString(setting).ToString();
  text = text.substr(0, text.find(','));
  auto first = text.find_first_not_of(' ');
  auto last = text.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// STATE_DEFAULT leaves WebKit's own default alone. The property is looked up first because WebKit
// versions differ in their settings, and g_object_set warns about a name that the class lacks.
void set_flag(WebKitSettings* settings, const char* property, cef_state_t state) {
  if (state == STATE_DEFAULT || !g_object_class_find_property(G_OBJECT_GET_CLASS(settings), property)) return;
  g_object_set(settings, property, state == STATE_ENABLED ? TRUE : FALSE, nullptr);
}

void set_text(WebKitSettings* settings, const char* property, const std::string& value) {
  if (!value.empty()) g_object_set(settings, property, value.c_str(), nullptr);
}

const char* scheme_name(WebKitAuthenticationScheme scheme) {
  switch (scheme) {
    case WEBKIT_AUTHENTICATION_SCHEME_HTTP_BASIC: return "basic";
    case WEBKIT_AUTHENTICATION_SCHEME_HTTP_DIGEST: return "digest";
    case WEBKIT_AUTHENTICATION_SCHEME_HTML_FORM: return "form";
    case WEBKIT_AUTHENTICATION_SCHEME_NTLM: return "ntlm";
    case WEBKIT_AUTHENTICATION_SCHEME_NEGOTIATE: return "negotiate";
    default: return "unknown";
  }
}

// A popup opened by window.open, waiting for "ready-to-show" (its features are known then).
struct PendingPopup {
  CefRefPtr<Browser> opener;
  std::string url;
  bool user_gesture;
};

// 0 stands for "no status": the view has no main resource yet, or the resource has no response.
int main_resource_status(WebKitWebView* view) {
  WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
  WebKitURIResponse* response = resource ? webkit_web_resource_get_response(resource) : nullptr;
  return response ? static_cast<int>(webkit_uri_response_get_status_code(response)) : 0;
}

// True when `geometry` has the size of the opener's window or view.
bool same_size_as(CefRefPtr<Browser> opener, const GdkRectangle& geometry) {
  // An opener without a view counts as the same size, so the caller sees no window features in
  // that case.
  WebKitWebView* view = opener->view();
  if (!view) return true;
  GtkAllocation allocation;
  gtk_widget_get_allocation(GTK_WIDGET(view), &allocation);
  if (allocation.width == geometry.width && allocation.height == geometry.height) return true;
  // The view may fill only part of its window, so a popup size equal to either the view or the
  // whole window counts as the opener's.
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  if (!GTK_IS_WINDOW(top)) return false;
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(top), &width, &height);
  return width == geometry.width && height == geometry.height;
}

void on_menu_command(int command_id, void* data) {
  // The menu carries the browser's id instead of its address: if the browser has closed by the
  // time an item is chosen, no entry matches and the command is dropped.
  int id = static_cast<int>(reinterpret_cast<intptr_t>(data));
  for (auto& browser : live()) {
    if (browser->GetIdentifier() != id) continue;
    CefRefPtr<CefClient> client = browser->GetClient();
    CefRefPtr<CefContextMenuHandler> handler = client ? client->GetContextMenuHandler() : nullptr;
    if (handler)
      handler->OnContextMenuCommand(browser.get(), browser->GetMainFrame(), nullptr, command_id, EVENTFLAG_NONE);
  }
}
}  // namespace

// A popup's view must be related to its opener's, as WebKit requires of a view returned from
// "create"; a view without an opener uses the engine's web context. The result still has GTK's
// floating reference, which the Browser constructor or on_create takes over.
WebKitWebView* Browser::new_view(const CefBrowserSettings& settings, WebKitWebView* related) {
  WebKitWebView* view = related ? WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(related))
                                : WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(Engine::instance().web_context()));
  WebKitSettings* ws = webkit_settings_new();
  set_flag(ws, "enable-html5-database", settings.databases);
  set_flag(ws, "auto-load-images", settings.image_loading);
  set_flag(ws, "enable-html5-local-storage", settings.local_storage);
  set_flag(ws, "enable-offline-web-application-cache", settings.application_cache);
  set_flag(ws, "enable-webgl", settings.webgl);
  set_flag(ws, "enable-javascript", settings.javascript);
  // WebKit has no switch for downloadable fonts: remote_fonts keeps WebKit's behaviour (enabled).
  set_text(ws, "default-font-family", font_family(settings.standard_font_family));
  set_text(ws, "sans-serif-font-family", font_family(settings.sans_serif_font_family));
  set_text(ws, "serif-font-family", font_family(settings.serif_font_family));
  set_text(ws, "monospace-font-family", font_family(settings.fixed_font_family));
  // Zero or a negative size means "not set" and keeps WebKit's default.
  if (settings.default_font_size > 0) webkit_settings_set_default_font_size(ws, settings.default_font_size);
  if (settings.default_fixed_font_size > 0)
    webkit_settings_set_default_monospace_font_size(ws, settings.default_fixed_font_size);
  // Pages may open windows; whether they appear is the life-span handler's decision.
  webkit_settings_set_javascript_can_open_windows_automatically(ws, TRUE);
  // A page that WebKit restores from its page cache gets no new window object, while its script
  // context was released when the next page came: its zephQuery and page extension would be dead.
  // Going back or forward loads the page anew instead.
  webkit_settings_set_enable_page_cache(ws, FALSE);
  Engine::instance().apply_user_agent(ws);
  Engine::instance().apply_acceleration_policy(ws);
  webkit_web_view_set_settings(view, ws);
  // The view holds its own reference to the settings, so the one from webkit_settings_new is given
  // back here.
  g_object_unref(ws);
  return view;
}

CefRefPtr<Browser> Browser::create(const CefWindowInfo& window_info, CefRefPtr<CefClient> client, const CefString& url,
                                   const CefBrowserSettings& settings, CefRefPtr<CefRequestContext> request_context,
                                   WebKitWebView* popup_view, bool is_popup) {
  // The web context must exist because new_view builds on it, and GTK may be used from the UI
  // thread only. Callers on another thread get nullptr instead of a posted call, since the new
  // browser is the return value.
  if (!EngineThreads::instance().currently_on(TID_UI) || !Engine::instance().web_context()) {
    std::fprintf(stderr, "CreateBrowserSync: needs an initialized engine and the UI thread\n");
    return nullptr;
  }
  WebKitWebView* view = popup_view ? popup_view : new_view(settings, nullptr);
  CefRefPtr<Browser> browser =
      new Browser(view, client, request_context ? request_context : RequestContext::global().get(), is_popup);
  browser->settings_ = settings;
  // The order matters from here on. Signals are connected before the view is placed, so that no
  // change is missed. The browser is in the list before OnAfterCreated, so the client can already
  // find it there, and loading comes last, so the client knows the browser before the first load
  // callback.
  browser->connect_signals();
  live().push_back(browser);
  browser->place(window_info);
  CefRefPtr<CefLifeSpanHandler> lsh = client ? client->GetLifeSpanHandler() : nullptr;
  if (lsh) lsh->OnAfterCreated(browser.get());
  std::string start = url.ToString();
  // Popups arrive with an empty URL: WebKit itself loads the page into the view that on_create
  // handed it.
  if (!start.empty()) browser->load(start);
  return browser;
}

// g_object_ref_sink takes over the floating reference of a fresh view and adds a reference to a
// popup's view, which on_create has already sunk. The id is the view's page id at this moment and
// is not read again later.
Browser::Browser(WebKitWebView* view, CefRefPtr<CefClient> client, CefRefPtr<CefRequestContext> context, bool popup)
    : view_(WEBKIT_WEB_VIEW(g_object_ref_sink(view))),
      client_(client),
      request_context_(context),
      popup_(popup),
      id_(static_cast<int>(webkit_web_view_get_page_id(view))) {
  // In the body: the frame counts a reference to this browser, whose count must exist by then.
  frame_ = new Frame(this);
}

Browser::~Browser() {
  // The last reference can be dropped on any thread, but the view must be released on TID_UI. The
  // lambda captures the copied pointer, because this object is gone by the time it runs.
  WebKitWebView* view = view_;
  if (EngineThreads::instance().currently_on(TID_UI)) g_object_unref(view);
  else post_function(TID_UI, [view]() { g_object_unref(view); });
}

CefRefPtr<Browser> Browser::from_view(WebKitWebView* view) {
  for (auto& browser : live())
    if (browser->view_ == view) return browser;
  // A browser that has finished closing is off the list, so its view is no longer found.
  return nullptr;
}

std::vector<CefRefPtr<Browser>> Browser::all() { return live(); }

void Browser::destroy_all() {
  std::vector<CefRefPtr<Browser>> browsers;
  // Emptying the list first means that client code run from here on sees no live browsers; the
  // local vector keeps them alive until the loop is done.
  browsers.swap(live());
  for (auto& b : browsers) {
    // With closed_ set, a finish_close that is still queued returns at once. The handlers are
    // disconnected before the widgets are destroyed, so no close callbacks run on this path: the
    // client gets neither DoClose nor OnBeforeClose.
    b->closed_ = true;
    g_signal_handlers_disconnect_by_data(b->view_, b.get());
    if (b->own_window_) {
      g_signal_handlers_disconnect_by_data(b->own_window_, b.get());
      gtk_widget_destroy(b->own_window_);
      b->own_window_ = nullptr;
    }
    if (!b->destroyed_) gtk_widget_destroy(GTK_WIDGET(b->view_));
    b->frame_->detach();
  }
}

void Browser::load(const std::string& url) {
  if (!view()) return;
  if (uses_restricted_port(url)) {
    // WebKit would end on about:blank without a word: report it as a load error, after the call
    // that asked for the load has returned.
    CefRefPtr<Browser> self(this);
    post_function(TID_UI, [self, url]() {
      CefRefPtr<CefLoadHandler> lh = self->client_ ? self->client_->GetLoadHandler() : nullptr;
      if (lh && self->view())
        lh->OnLoadError(self.get(), self->frame_, ERR_UNSAFE_PORT, CefString("The port is restricted"), CefString(url));
    });
    return;
  }
  webkit_web_view_load_uri(view_, url.c_str());
}

std::string Browser::main_navigation_url() const {
  const char* uri = view() ? webkit_web_view_get_uri(view_) : nullptr;
  return uri ? uri : "";
}

// The handlers get this browser as a bare pointer that counts no reference. That is why
// finish_close and destroy_all disconnect them by that same pointer while they still hold the
// browser, and why a new signal must be connected with `this` as its data too.
void Browser::connect_signals() {
  g_signal_connect(view_, "notify::title", G_CALLBACK(on_title), this);
  g_signal_connect(view_, "notify::uri", G_CALLBACK(on_uri), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(on_load_failed), this);
  g_signal_connect(view_, "load-failed-with-tls-errors", G_CALLBACK(on_load_failed_tls), this);
  g_signal_connect(view_, "context-menu", G_CALLBACK(on_context_menu), this);
  g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "authenticate", G_CALLBACK(on_authenticate), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  g_signal_connect(view_, "close", G_CALLBACK(on_close), this);
  g_signal_connect(view_, "user-message-received", G_CALLBACK(on_user_message), this);
  g_signal_connect(view_, "hierarchy-changed", G_CALLBACK(on_hierarchy_changed), this);
  g_signal_connect(view_, "destroy", G_CALLBACK(on_view_destroy), this);
}

void Browser::place(const CefWindowInfo& window_info) {
  GtkWidget* widget = GTK_WIDGET(view_);
  auto* parent = static_cast<GtkWidget*>(window_info.parent_view);
  gtk_widget_set_hexpand(widget, TRUE);
  gtk_widget_set_vexpand(widget, TRUE);
  // Only a GtkFixed uses the given position and size; another container lays the view out itself,
  // and the numbers are ignored. A parent that is missing or not a container leads to a window of
  // the browser's own.
  if (parent && GTK_IS_CONTAINER(parent)) {
    if (GTK_IS_FIXED(parent)) {
      gtk_fixed_put(GTK_FIXED(parent), widget, window_info.x, window_info.y);
      if (window_info.width > 0 && window_info.height > 0)
        gtk_widget_set_size_request(widget, window_info.width, window_info.height);
    } else {
      gtk_container_add(GTK_CONTAINER(parent), widget);
    }
    if (!window_info.hidden) gtk_widget_show(widget);
  } else {
    own_window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // Each length falls back separately: a width of 500 with a height of 0 gives 500 x 600.
    gtk_window_set_default_size(GTK_WINDOW(own_window_), window_info.width > 0 ? window_info.width : 800,
                                window_info.height > 0 ? window_info.height : 600);
    g_signal_connect(own_window_, "delete-event", G_CALLBACK(on_own_window_delete), this);
    // GTK frees a destroyed top-level window: forget it then.
    g_signal_connect(own_window_, "destroy", G_CALLBACK(+[](GtkWidget*, Browser* self) { self->own_window_ = nullptr; }),
                     this);
    gtk_container_add(GTK_CONTAINER(own_window_), widget);
    gtk_widget_show(widget);
    if (!window_info.hidden) gtk_widget_show(own_window_);
  }
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  // gtk_widget_get_toplevel returns the topmost ancestor even when that is no window, hence both
  // checks. A parent that is not in a window yet leaves in_window_ false, and on_hierarchy_changed
  // sets it once the parent gets there.
  in_window_ = gtk_widget_is_toplevel(top) && GTK_IS_WINDOW(top);
}

// --- closing -----------------------------------------------------------------------------------

void Browser::CloseBrowser(bool) {
  // force_close: WebKit is not asked to run unload handlers on either path.
  if (!EngineThreads::instance().currently_on(TID_UI)) {
    // The counted reference keeps the browser alive until the posted task has run.
    CefRefPtr<Browser> self(this);
    post_function(TID_UI, [self]() { self->start_close(); });
    return;
  }
  start_close();
}

bool Browser::TryCloseBrowser() {
  CloseBrowser(false);
  // False whatever the client decides: closing ends in a later turn of the main loop, and
  // OnBeforeClose is the sign that it has.
  return false;
}

void Browser::start_close() {
  // Once the end is scheduled, further close requests have nothing to add.
  if (closed_ || finish_scheduled_) return;
  CefRefPtr<Browser> self(this);
  closing_ = true;
  // Set before the client is asked: the delete event that gtk_window_close sends below then passes
  // on_own_window_delete without a second DoClose, and finish_close does not ask again either.
  do_close_called_ = true;
  CefRefPtr<CefLifeSpanHandler> lsh = client_ ? client_->GetLifeSpanHandler() : nullptr;
  if (lsh && lsh->DoClose(this)) return;  // the client closes the window; the view's removal ends us
  // Checked again because DoClose runs client code, which may have taken the view out of its
  // window and so scheduled the end already.
  if (closed_ || finish_scheduled_) return;
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view_));
  // gtk_window_close does nothing for a window that is not realized, so waiting for its delete
  // event would leave the browser open; such a browser ends directly.
  if (!destroyed_ && gtk_widget_is_toplevel(top) && GTK_IS_WINDOW(top) && gtk_widget_get_realized(top)) {
    // The window layer's delete handler (windowShouldClose:) and destroy handler
    // (windowWillClose:) run; the view leaving the window then ends the browser.
    gtk_window_close(GTK_WINDOW(top));
  } else {
    schedule_finish_close();
  }
}

void Browser::schedule_finish_close() {
  // Destroying a window sets off both "hierarchy-changed" and "destroy" on the view; the flag
  // turns the two into one finish_close.
  if (closed_ || finish_scheduled_) return;
  finish_scheduled_ = true;
  CefRefPtr<Browser> self(this);
  // A later turn of the main loop: never inside GTK's own unparent or destroy.
  if (!post_function(TID_UI, [self]() { self->finish_close(); })) finish_close();
}

void Browser::finish_close() {
  if (closed_) return;
  // Erasing the list entry below may drop the last other reference; this one keeps the object
  // alive to the end of the method.
  CefRefPtr<Browser> self(this);
  closing_ = true;
  CefRefPtr<CefLifeSpanHandler> lsh = client_ ? client_->GetLifeSpanHandler() : nullptr;
  // Reached without an earlier DoClose when the view's surroundings went first, for example when
  // the host destroyed the window. The client still gets its call, but the answer no longer
  // counts, since the view has already left.
  if (!do_close_called_) {
    do_close_called_ = true;
    if (lsh) lsh->DoClose(this);
  }
  // Called while closed_ is still false and the browser is still in the list, so the client can
  // use and find it one last time.
  if (lsh) lsh->OnBeforeClose(this);
  closed_ = true;
  auto& browsers = live();
  browsers.erase(std::remove(browsers.begin(), browsers.end(), self), browsers.end());
  // Disconnected before the widgets are destroyed; otherwise their destroy signals would call back
  // into a browser that has already ended.
  g_signal_handlers_disconnect_by_data(view_, this);
  if (own_window_) {
    g_signal_handlers_disconnect_by_data(own_window_, this);
    gtk_widget_destroy(own_window_);
    own_window_ = nullptr;
  }
  if (!destroyed_) {
    destroyed_ = true;
    gtk_widget_destroy(GTK_WIDGET(view_));
  }
  frame_->detach();
}

gboolean Browser::on_own_window_delete(GtkWidget*, GdkEvent*, Browser* self) {
  // The client was already asked, in start_close or on an earlier delete event, so the window may
  // go.
  if (self->do_close_called_) return FALSE;
  CefRefPtr<Browser> keep(self);
  self->closing_ = true;
  self->do_close_called_ = true;
  CefRefPtr<CefLifeSpanHandler> lsh = self->client_ ? self->client_->GetLifeSpanHandler() : nullptr;
  if (lsh && lsh->DoClose(self)) {
    // The client keeps the window: TRUE stops GTK from destroying it, and the cleared flags let
    // the next click on the close button ask again.
    self->do_close_called_ = false;
    self->closing_ = false;
    return TRUE;
  }
  // GTK now destroys the window and the view in it, which leads through on_hierarchy_changed or
  // on_view_destroy to finish_close.
  return FALSE;
}

void Browser::on_hierarchy_changed(GtkWidget* widget, GtkWidget*, Browser* self) {
  // The signal also fires while the view or a parent is still being put together outside a window;
  // only leaving a window after having been in one ends the browser. The scheduled end is not
  // taken back, so a view moved from one window to another closes its browser too.
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  bool now = gtk_widget_is_toplevel(top) && GTK_IS_WINDOW(top);
  if (now) {
    self->in_window_ = true;
  } else if (self->in_window_) {
    // The view was taken out of its window: the browser closes.
    self->schedule_finish_close();
  }
}

void Browser::on_view_destroy(GtkWidget*, Browser* self) {
  // Recorded at once, so that finish_close does not destroy the widget a second time.
  self->destroyed_ = true;
  self->schedule_finish_close();
}

// --- navigation and display -------------------------------------------------------------------

bool Browser::CanGoBack() { return view() && webkit_web_view_can_go_back(view_); }
void Browser::GoBack() {
  if (view()) webkit_web_view_go_back(view_);
}
bool Browser::CanGoForward() { return view() && webkit_web_view_can_go_forward(view_); }
void Browser::GoForward() {
  if (view()) webkit_web_view_go_forward(view_);
}
bool Browser::IsLoading() { return view() && webkit_web_view_is_loading(view_); }
void Browser::Reload() {
  if (view()) webkit_web_view_reload(view_);
}
void Browser::StopLoad() {
  if (view()) webkit_web_view_stop_loading(view_);
}
// Compares ids instead of addresses, so another CefBrowser object with the same id counts as the
// same browser.
bool Browser::IsSame(CefRefPtr<CefBrowser> that) { return that && that->GetIdentifier() == id_; }
void Browser::SetFocus(bool focus) {
  // Only gaining the focus is acted on; SetFocus(false) leaves it where it is.
  if (view() && focus) gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void Browser::on_title(WebKitWebView* view, GParamSpec*, Browser* self) {
  // The client may drop its references during a callback. This reference keeps `self` valid until
  // the handler returns, and the other signal handlers that call the client hold one for the same
  // reason.
  CefRefPtr<Browser> keep(self);
  CefRefPtr<CefDisplayHandler> dh = self->client_ ? self->client_->GetDisplayHandler() : nullptr;
  const char* title = webkit_web_view_get_title(view);
  // A window the engine made itself (a popup's) belongs to no window layer: its title follows the
  // page here.
  if (self->own_window_) gtk_window_set_title(GTK_WINDOW(self->own_window_), title ? title : "");
  if (dh) dh->OnTitleChange(self, CefString(title ? title : ""));
}

void Browser::on_uri(WebKitWebView* view, GParamSpec*, Browser* self) {
  CefRefPtr<Browser> keep(self);
  CefRefPtr<CefDisplayHandler> dh = self->client_ ? self->client_->GetDisplayHandler() : nullptr;
  const char* uri = webkit_web_view_get_uri(view);
  if (dh) dh->OnAddressChange(self, self->frame_, CefString(uri ? uri : ""));
}

void Browser::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, Browser* self) {
  CefRefPtr<Browser> keep(self);
  CefRefPtr<CefLoadHandler> lh = self->client_ ? self->client_->GetLoadHandler() : nullptr;
  if (event == WEBKIT_LOAD_STARTED) {
    // A new load starts with a clean record; the flag tells WEBKIT_LOAD_FINISHED below how this
    // load ended.
    self->load_failed_ = false;
    if (lh) {
      lh->OnLoadingStateChange(self, true, webkit_web_view_can_go_back(view), webkit_web_view_can_go_forward(view));
      lh->OnLoadStart(self, self->frame_, TT_EXPLICIT);
    }
  } else if (event == WEBKIT_LOAD_FINISHED && lh) {
    // WebKit reports "finished" after a failed load as well. The client has had OnLoadError by
    // then, so OnLoadEnd is left out, while the loading state still goes back to false.
    if (!self->load_failed_) lh->OnLoadEnd(self, self->frame_, main_resource_status(view));
    // OnLoadEnd may have closed the browser, so the view is checked again before it is asked for
    // its history.
    if (self->view())
      lh->OnLoadingStateChange(self, false, webkit_web_view_can_go_back(view), webkit_web_view_can_go_forward(view));
  }
  // Outside the branch above, because the network process restart has to hear of a finished load
  // even when the client has no load handler.
  if (event == WEBKIT_LOAD_FINISHED) NetworkProcessRestart::instance().view_idle();
}

gboolean Browser::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, Browser* self) {
  CefRefPtr<Browser> keep(self);
  // Set before the handler check, so the record is right without a load handler too. In that case
  // FALSE leaves the error page to WebKit.
  self->load_failed_ = true;
  CefRefPtr<CefLoadHandler> lh = self->client_ ? self->client_->GetLoadHandler() : nullptr;
  if (!lh) return FALSE;
  cef_errorcode_t code = error_code_for(error, {WEBKIT_NETWORK_ERROR, WEBKIT_POLICY_ERROR});
  lh->OnLoadError(self, self->frame_, code, CefString(error ? error->message : ""), CefString(uri ? uri : ""));
  // Handled: WebKit shows no error page of its own.
  return TRUE;
}

gboolean Browser::on_load_failed_tls(WebKitWebView*, gchar* uri, GTlsCertificate*, GTlsCertificateFlags,
                                     Browser* self) {
  CefRefPtr<Browser> keep(self);
  self->load_failed_ = true;
  CefRefPtr<CefLoadHandler> lh = self->client_ ? self->client_->GetLoadHandler() : nullptr;
  if (!lh) return FALSE;
  // One fixed code covers every certificate problem: an expired certificate and one from an
  // unknown issuer look the same to the client, as the flags are not passed on.
  lh->OnLoadError(self, self->frame_, ERR_CERT_INVALID, CefString("The certificate is not valid"),
                  CefString(uri ? uri : ""));
  return TRUE;
}

gboolean Browser::on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent* event,
                                  WebKitHitTestResult* hit, Browser* self) {
  CefRefPtr<Browser> keep(self);
  CefRefPtr<CefContextMenuHandler> handler = self->client_ ? self->client_->GetContextMenuHandler() : nullptr;
  if (!handler) return FALSE;
  gdouble x = 0, y = 0;
  // Without an event, as when the menu is not opened by a pointer, the position stays (0, 0).
  if (event) gdk_event_get_coords(event, &x, &y);
  const char* uri = webkit_web_view_get_uri(view);
  // The model starts out with WebKit's own items. The client edits the model, and apply() then
  // writes the outcome back into the WebKit menu before FALSE lets WebKit show it.
  CefRefPtr<MenuModel> model = new MenuModel(menu);
  CefRefPtr<ContextMenuParams> params =
      new ContextMenuParams(hit, CefString(uri ? uri : ""), static_cast<int>(x), static_cast<int>(y));
  handler->OnBeforeContextMenu(self, self->frame_, params, model);
  if (model->GetCount() == 0) return TRUE;  // an empty model shows no menu
  model->apply(menu, on_menu_command, reinterpret_cast<void*>(static_cast<intptr_t>(self->id_)));
  return FALSE;
}

gboolean Browser::on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   Browser* self) {
  // FALSE leaves other decisions, such as those about responses and new windows, to WebKit's
  // default handling.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  CefRefPtr<Browser> keep(self);
  CefRefPtr<CefRequestHandler> rh = self->client_ ? self->client_->GetRequestHandler() : nullptr;
  if (!rh) return NetworkProcessRestart::instance().hold(view, decision);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* uri_request = webkit_navigation_action_get_request(action);
  CefRefPtr<Request> request = new Request();
  request->SetURL(CefString(webkit_uri_request_get_uri(uri_request)));
  if (const char* method = webkit_uri_request_get_http_method(uri_request)) request->SetMethod(CefString(method));
  request->set_resource_type(RT_MAIN_FRAME);
  // Made read-only after the setters have run. The client's answer is only whether to cancel, so
  // changes to this request would not reach the navigation.
  request->set_read_only();
  bool cancel = rh->OnBeforeBrowse(self, self->frame_, request, webkit_navigation_action_is_user_gesture(action),
                                   webkit_navigation_action_is_redirect(action));
  // A navigation that would meet the network process while it restarts waits for the new one.
  if (!cancel) return NetworkProcessRestart::instance().hold(view, decision);
  // The decision is settled here, and TRUE tells WebKit not to apply its default as well.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean Browser::on_authenticate(WebKitWebView*, WebKitAuthenticationRequest* request, Browser* self) {
  CefRefPtr<Browser> keep(self);
  CefRefPtr<CefRequestHandler> rh = self->client_ ? self->client_->GetRequestHandler() : nullptr;
  CefRefPtr<AuthCallback> callback = new AuthCallback(request);
  // A challenge nobody answers goes on without credentials: the view shows the server's answer.
  if (!rh) {
    callback->continue_without_credentials();
    return TRUE;
  }
  std::string origin;
  if (WebKitSecurityOrigin* o = webkit_authentication_request_get_security_origin(request)) {
    gchar* text = webkit_security_origin_to_string(o);
    origin = std::string(text ? text : "") + "/";
    g_free(text);
    webkit_security_origin_unref(o);
  }
  const char* realm = webkit_authentication_request_get_realm(request);
  bool handled = rh->GetAuthCredentials(
      self, CefString(origin), webkit_authentication_request_is_for_proxy(request),
      CefString(webkit_authentication_request_get_host(request)),
      static_cast<int>(webkit_authentication_request_get_port(request)), CefString(realm ? realm : ""),
      CefString(scheme_name(webkit_authentication_request_get_scheme(request))), callback);
  // When the client returns true it keeps the callback and may answer later; if it releases the
  // callback unanswered, the challenge is cancelled. If it has already answered but returns false,
  // this call does nothing, since only the first answer counts.
  if (!handled) callback->continue_without_credentials();
  return TRUE;
}

void Browser::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, Browser* self) {
  CefRefPtr<Browser> keep(self);
  CefRefPtr<CefRequestHandler> rh = self->client_ ? self->client_->GetRequestHandler() : nullptr;
  if (!rh) return;
  // Stays the answer for a reason that matches none of the cases below.
  cef_termination_status_t status = TS_ABNORMAL_TERMINATION;
  if (reason == WEBKIT_WEB_PROCESS_CRASHED) status = TS_PROCESS_CRASHED;
  else if (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT) status = TS_PROCESS_OOM;
  else if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) status = TS_PROCESS_WAS_KILLED;
  rh->OnRenderProcessTerminated(self, status);
}

void Browser::on_close(WebKitWebView*, Browser* self) { self->CloseBrowser(false); }

gboolean Browser::on_user_message(WebKitWebView*, WebKitUserMessage* message, Browser* self) {
  CefRefPtr<Browser> keep(self);
  if (!self->client_) return FALSE;
  // A message from the page's web process arrives under its name with its parameters as a variant,
  // which becomes the message's argument list. The client's result tells WebKit whether the
  // message was handled.
  CefRefPtr<ProcessMessage> pm = new ProcessMessage(CefString(webkit_user_message_get_name(message)),
                                                    list_from_variant(webkit_user_message_get_parameters(message)));
  pm->set_read_only();
  return self->client_->OnProcessMessageReceived(self, self->frame_, PID_RENDERER, pm.get());
}

// --- popups -------------------------------------------------------------------------------------

bool Browser::decide_popup(const std::string& target_url, cef_window_open_disposition_t disposition, bool user_gesture,
                           const CefPopupFeatures& features, WebKitWebView* popup_view) {
  CefRefPtr<Browser> keep(this);
  CefRefPtr<CefLifeSpanHandler> lsh = client_ ? client_->GetLifeSpanHandler() : nullptr;
  CefWindowInfo window_info;
  // The window takes the size WebKit gives: the size window.open named, or else the opener's
  // (never a fixed default, which could hide an opener the same size as its popup, the popup's
  // page over the whole of it).
  if (features.width > 0) window_info.width = features.width;
  if (features.height > 0) window_info.height = features.height;
  // Copies, because OnBeforePopup may replace the client and change the settings and the window
  // for the popup alone; the opener keeps its own. A true result from the client blocks the popup.
  CefRefPtr<CefClient> client = client_;
  CefBrowserSettings settings = settings_;
  CefRefPtr<CefDictionaryValue> extra_info;
  bool no_javascript_access = false;
  if (lsh && lsh->OnBeforePopup(this, frame_, CefString(target_url), CefString(), disposition, user_gesture, features,
                                window_info, client, settings, extra_info, &no_javascript_access))
    return false;
  // The view already exists and WebKit loads it, so the URL is empty. The popup shares its
  // opener's request context.
  Browser::create(window_info, client, CefString(), settings, request_context_, popup_view, true);
  return true;
}

GtkWidget* Browser::on_create(WebKitWebView* view, WebKitNavigationAction* action, Browser* self) {
  CefRefPtr<Browser> keep(self);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  std::string url = request ? webkit_uri_request_get_uri(request) : "";
  bool gesture = webkit_navigation_action_is_user_gesture(action);
  if (webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) {
    // A target=_blank link: a new tab, in the background with a modifier or the middle button.
    guint modifiers = webkit_navigation_action_get_modifiers(action);
    bool background = webkit_navigation_action_get_mouse_button(action) == 2 ||
                      (modifiers & (GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_META_MASK | GDK_SUPER_MASK));
    // This function holds a reference of its own during the decision: a refused view can be
    // destroyed and then released, while an accepted one lives on through its Browser's reference.
    WebKitWebView* popup = WEBKIT_WEB_VIEW(g_object_ref_sink(new_view(self->settings_, view)));
    bool allowed = self->decide_popup(url, background ? WOD_NEW_BACKGROUND_TAB : WOD_NEW_FOREGROUND_TAB, gesture,
                                      CefPopupFeatures(), popup);
    if (!allowed) gtk_widget_destroy(GTK_WIDGET(popup));
    g_object_unref(popup);
    // Returning nullptr tells WebKit that no view was made, so the link opens nothing.
    return allowed ? GTK_WIDGET(popup) : nullptr;
  }
  // window.open: the decision waits for "ready-to-show", when the window features are known.
  WebKitWebView* popup = WEBKIT_WEB_VIEW(g_object_ref_sink(new_view(self->settings_, view)));
  // Holds a counted reference to the opener, which may close before the popup is ready. The
  // handler below deletes the record and, with it, that reference.
  auto* pending = new PendingPopup{self, url, gesture};
  g_signal_connect_data(
      popup, "ready-to-show", G_CALLBACK(+[](WebKitWebView* popup_view, gpointer data) {
        auto* p = static_cast<PendingPopup*>(data);
        // Disconnected before anything else, so the handler cannot run again with a record that is
        // deleted at its end.
        g_signal_handlers_disconnect_matched(popup_view, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, data);
        WebKitWindowProperties* props = webkit_web_view_get_window_properties(popup_view);
        GdkRectangle geometry{};
        webkit_window_properties_get_geometry(props, &geometry);
        CefPopupFeatures features;
        features.x = geometry.x;
        features.y = geometry.y;
        features.width = geometry.width;
        features.height = geometry.height;
        features.menuBarVisible = webkit_window_properties_get_menubar_visible(props);
        features.statusBarVisible = webkit_window_properties_get_statusbar_visible(props);
        features.toolBarVisible = webkit_window_properties_get_toolbar_visible(props);
        features.scrollbarsVisible = webkit_window_properties_get_scrollbars_visible(props);
        // Features given (a size, or bars switched off): a popup; none: a new window.
        // WebKit reports the opener's size when window.open names no size: a size of its own
        // means window features were given (a popup); none means a new window.
        bool has_features = (geometry.width > 0 || geometry.height > 0) && !same_size_as(p->opener, geometry);
        // With an opener of 1200 x 800, window.open at 400 x 300 differs and becomes WOD_NEW_POPUP
        // with both flags set. Without a size WebKit reports 1200 x 800, which becomes
        // WOD_NEW_WINDOW with both flags clear. A size named in the call that equals the opener's
        // is taken for no size.
        features.widthSet = has_features && geometry.width > 0;
        features.heightSet = has_features && geometry.height > 0;
        // An opener that has lost its view by now gets no popup, and its client is not asked.
        bool allowed = p->opener->view() && p->opener->decide_popup(p->url, has_features ? WOD_NEW_POPUP : WOD_NEW_WINDOW,
                                                                      p->user_gesture, features, popup_view);
        if (!allowed) gtk_widget_destroy(GTK_WIDGET(popup_view));
        // Gives back the reference that on_create took; an accepted view is held by its Browser
        // from here on.
        g_object_unref(popup_view);
        delete p;
      }),
      pending, nullptr, GConnectFlags(0));
  // WebKit gets the view before the client has decided: returning nullptr here would refuse the
  // window before its features are known. A refusal later destroys the view instead.
  return GTK_WIDGET(popup);
}

}  // namespace tavrin::engine
