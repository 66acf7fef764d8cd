#pragma once
// The real engine for a test process, helpers around it and bounded waits on the main loop.

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "include/cef_app.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/cef_task.h"

namespace platform_cef_test {

/// Records what the engine reports of web processes.
struct ProcessEvents {
  std::atomic<int> context_initialized{0};
  std::atomic<int> render_thread_created{0};
  std::atomic<bool> render_thread_on_io{false};
};
ProcessEvents& process_events();

/// Loads and initializes the engine (TestApp registers the "client" scheme); stops it.
void start_engine();
void stop_engine();

/// Runs the main loop until `done()` or `seconds` have passed; the value of done() at the end.
bool run_until(const std::function<bool()>& done, double seconds = 20);

/// A top-level window with a box, standing in for the window layer.
struct TestWindow {
  TestWindow();
  ~TestWindow();
  GtkWidget* window = nullptr;
  GtkWidget* box = nullptr;
  int delete_events = 0;
  bool destroyed = false;
  std::vector<std::string>* order = nullptr;  // "delete" is appended on delete-event
};

/// A client whose handlers record everything into public members (UI thread).
class RecordingClient : public CefClient,
                        public CefLifeSpanHandler,
                        public CefLoadHandler,
                        public CefDisplayHandler,
                        public CefRequestHandler,
                        public CefContextMenuHandler {
 public:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }

  bool OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& target_url, const CefString&,
                     WindowOpenDisposition disposition, bool, const CefPopupFeatures&, CefWindowInfo&,
                     CefRefPtr<CefClient>&, CefBrowserSettings&, CefRefPtr<CefDictionaryValue>&, bool*) override;
  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
  bool DoClose(CefRefPtr<CefBrowser> browser) override;
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;
  void OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int httpStatusCode) override;
  void OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, ErrorCode errorCode, const CefString& errorText,
                   const CefString& failedUrl) override;
  void OnTitleChange(CefRefPtr<CefBrowser>, const CefString& title) override;
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser>, TerminationStatus status) override {
    terminations.push_back(status);
  }
  void OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefContextMenuParams> params,
                           CefRefPtr<CefMenuModel> model) override;
  bool GetAuthCredentials(CefRefPtr<CefBrowser>, const CefString& origin_url, bool isProxy, const CefString& host,
                          int port, const CefString& realm, const CefString& scheme,
                          CefRefPtr<CefAuthCallback> callback) override;

  std::vector<CefRefPtr<CefBrowser>> created;
  std::vector<std::string> order;  // "DoClose", "OnBeforeClose" (and the window's "delete")
  std::vector<int> popup_dispositions;
  std::vector<std::string> popup_urls;
  std::vector<int> load_end_status;
  std::vector<std::string> titles;
  int load_error = 0;
  std::string load_error_url;
  int closed = 0;
  bool quit_on_close = false;
  bool allow_popup_kind5 = true;
  std::vector<int> terminations;
  bool keep_menu = false;  // false: the model is cleared (no menu)
  std::vector<size_t> menu_sizes;  // items WebKit offered, per context menu
  std::vector<std::string> menu_links;
  std::vector<std::string> auth;  // "proxy|host|port|realm|scheme"
  std::string auth_user, auth_password;

  IMPLEMENT_REFCOUNTING(RecordingClient);
};

/// A free TCP port on 127.0.0.1 (bound and released).
int unused_port();

/// A local server as a child process (its own process group, killed with the object).
class LocalServer {
 public:
  /// python3 with these arguments; the server prints its port as its first line.
  static LocalServer python(const std::vector<std::string>& args);
  /// tinyproxy in the foreground with `config`, listening on `port`.
  static LocalServer tinyproxy(const std::string& config, int port);

  LocalServer(LocalServer&& other) noexcept : pid_(other.pid_), port_(other.port_) { other.pid_ = -1; }
  LocalServer(const LocalServer&) = delete;
  ~LocalServer();
  /// The port, 0 when the server did not come up within 10 seconds.
  int port() const { return port_; }

 private:
  LocalServer() = default;
  pid_t pid_ = -1;
  int port_ = 0;
};

/// Settings of the test browsers.
CefBrowserSettings browser_settings();

}  // namespace platform_cef_test
