#include "EngineFixture.h"

#include <glib.h>

#include "include/cef_scheme.h"
#include "include/wrapper/cef_library_loader.h"

namespace platform_cef_test {

ProcessEvents& process_events() {
  static ProcessEvents events;
  return events;
}

namespace {
class TestApp : public CefApp, public CefBrowserProcessHandler {
 public:
  void OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar) override {
    registrar->AddCustomScheme("client", CEF_SCHEME_OPTION_STANDARD | CEF_SCHEME_OPTION_DISPLAY_ISOLATED |
                                             CEF_SCHEME_OPTION_CORS_ENABLED);
  }
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
  void OnContextInitialized() override { ++process_events().context_initialized; }
  void OnRenderProcessThreadCreated(CefRefPtr<CefListValue> extra_info) override {
    process_events().render_thread_on_io = CefCurrentlyOn(TID_IO);
    extra_info->SetString(0, "extra");
    ++process_events().render_thread_created;
  }
  IMPLEMENT_REFCOUNTING(TestApp);
};

class EngineEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_EQ(cef_load_library(TAVRIN_FRAMEWORK), 1);
    static char arg0[] = "platform_cef_engine_test";
    static char* argv[] = {arg0, nullptr};
    CefSettings settings;  // empty cache path: an ephemeral session
    ASSERT_TRUE(CefInitialize(CefMainArgs(1, argv), settings, new TestApp(), nullptr));
    ASSERT_TRUE(run_until([] { return process_events().context_initialized > 0; }, 10));
  }
  void TearDown() override { CefShutdown(); }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new EngineEnvironment());
}  // namespace

bool run_until(const std::function<bool()>& done, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // Wakes the loop regularly so that the deadline is seen without other events.
  guint tick = g_timeout_add(20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!done() && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(tick);
  return done();
}

TestWindow::TestWindow() {
  window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 640, 480);
  box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer p) -> gboolean {
                     auto* self = static_cast<TestWindow*>(p);
                     ++self->delete_events;
                     if (self->order) self->order->push_back("delete");
                     return FALSE;
                   }),
                   this);
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer p) {
                     auto* self = static_cast<TestWindow*>(p);
                     self->destroyed = true;
                     self->window = nullptr;
                   }),
                   this);
  gtk_widget_show_all(window);
}

TestWindow::~TestWindow() {
  if (window) {
    g_signal_handlers_disconnect_by_data(window, this);
    gtk_widget_destroy(window);
  }
}

bool RecordingClient::OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& target_url,
                                    const CefString&, WindowOpenDisposition disposition, bool, const CefPopupFeatures&,
                                    CefWindowInfo&, CefRefPtr<CefClient>&, CefBrowserSettings&,
                                    CefRefPtr<CefDictionaryValue>&, bool*) {
  popup_dispositions.push_back(disposition);
  popup_urls.push_back(target_url.ToString());
  return !(disposition == WOD_NEW_POPUP && allow_popup_kind5);
}

void RecordingClient::OnAfterCreated(CefRefPtr<CefBrowser> browser) { created.push_back(browser); }

bool RecordingClient::DoClose(CefRefPtr<CefBrowser>) {
  order.push_back("DoClose");
  return false;
}

void RecordingClient::OnBeforeClose(CefRefPtr<CefBrowser>) {
  order.push_back("OnBeforeClose");
  ++closed;
  if (quit_on_close) CefQuitMessageLoop();
}

void RecordingClient::OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int httpStatusCode) {
  load_end_status.push_back(httpStatusCode);
}

void RecordingClient::OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, ErrorCode errorCode, const CefString&,
                                  const CefString& failedUrl) {
  load_error = errorCode;
  load_error_url = failedUrl.ToString();
}

void RecordingClient::OnTitleChange(CefRefPtr<CefBrowser>, const CefString& title) {
  titles.push_back(title.ToString());
}

void RecordingClient::OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                          CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model) {
  menu_sizes.push_back(model->GetCount());
  menu_links.push_back(params->GetLinkUrl().ToString());
  if (!keep_menu) model->Clear();
}

bool RecordingClient::GetAuthCredentials(CefRefPtr<CefBrowser>, const CefString&, bool isProxy, const CefString& host,
                                         int port, const CefString& realm, const CefString& scheme,
                                         CefRefPtr<CefAuthCallback> callback) {
  auth.push_back(std::string(isProxy ? "proxy" : "server") + "|" + host.ToString() + "|" + std::to_string(port) + "|" +
                 realm.ToString() + "|" + scheme.ToString());
  if (auth_user.empty()) return false;
  callback->Continue(auth_user, auth_password);
  return true;
}

CefBrowserSettings browser_settings() {
  CefBrowserSettings settings;
  CefString(&settings.sans_serif_font_family).FromASCII("Arial, 16 point");
  settings.local_storage = STATE_ENABLED;
  return settings;
}

}  // namespace platform_cef_test
