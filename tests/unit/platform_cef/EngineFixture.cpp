/*
 * Runs the engine for one test process and gives tests ways to observe it. start_engine loads the
 * library, initializes it with TestApp and pumps the GLib main loop until the context reports
 * itself ready; stop_engine must follow at the end. Engine callbacks land in the shared
 * process_events() record and in each RecordingClient, while run_until pumps the loop so that
 * those callbacks can arrive, and then tests read the recorded values. LocalServer starts helper
 * processes and holds their process id until its destructor kills and reaps them.
 */
#include "EngineFixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <glib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "include/cef_scheme.h"
#include "include/wrapper/cef_library_loader.h"

namespace platform_cef_test {

// The function-local static is built on first use, so TestApp's handlers and the tests share one
// record whatever the initialization order.
ProcessEvents& process_events() {
  static ProcessEvents events;
  return events;
}

namespace {
class TestApp : public CefApp, public CefBrowserProcessHandler {
 public:
  void OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar) override {
    // The standard option gives "client" URLs a host and a path, so relative links in pages
    // resolve as they do for http.
    registrar->AddCustomScheme("client", CEF_SCHEME_OPTION_STANDARD | CEF_SCHEME_OPTION_DISPLAY_ISOLATED |
                                             CEF_SCHEME_OPTION_CORS_ENABLED);
  }
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
  void OnContextInitialized() override { ++process_events().context_initialized; }
  void OnRenderProcessThreadCreated(CefRefPtr<CefListValue> extra_info) override {
    // Stored before the counter goes up, so a reader that sees the count also sees the flag from
    // that call.
    process_events().render_thread_on_io = CefCurrentlyOn(TID_IO);
    extra_info->SetString(0, "extra");
    ++process_events().render_thread_created;
  }
  IMPLEMENT_REFCOUNTING(TestApp);
};

}  // namespace

// The ASSERT macros return from this function only; a caller goes on after a failure unless it
// checks.
void start_engine() {
  ASSERT_EQ(cef_load_library(TAVRIN_FRAMEWORK), 1);
  // Static storage keeps the argument array valid after this function returns.
  static char arg0[] = "platform_cef_engine_test";
  static char* argv[] = {arg0, nullptr};
  CefSettings settings;  // empty cache path: an ephemeral session
  ASSERT_TRUE(CefInitialize(CefMainArgs(1, argv), settings, new TestApp(), nullptr));
  ASSERT_TRUE(run_until([] { return process_events().context_initialized > 0; }, 10));
}

void stop_engine() { CefShutdown(); }

// The condition is tested before each blocking iteration and once more at the end, so an event in
// the last iteration still counts. A condition that is never true makes this a plain wait that
// keeps the loop running.
bool run_until(const std::function<bool()>& done, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // Wakes the loop regularly so that the deadline is seen without other events.
  guint tick = g_timeout_add(20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!done() && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
  // The tick callback returns G_SOURCE_CONTINUE, so the source would stay in the main context
  // without this.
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
                     // FALSE lets GTK go on with its default handling, which destroys the window
                     // and so leads to the handler below.
                     return FALSE;
                   }),
                   this);
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer p) {
                     auto* self = static_cast<TestWindow*>(p);
                     self->destroyed = true;
                     // Tells the destructor that the window is already gone and must not be
                     // destroyed again.
                     self->window = nullptr;
                   }),
                   this);
  gtk_widget_show_all(window);
}

TestWindow::~TestWindow() {
  if (window) {
    // Disconnecting first keeps the "destroy" handler from writing into an object that is being
    // destructed.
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
  // True refuses the popup. With allow_popup_kind5 set, WOD_NEW_POPUP yields false and gets a
  // browser, while WOD_NEW_WINDOW yields true and gets none.
  return !(disposition == WOD_NEW_POPUP && allow_popup_kind5);
}

void RecordingClient::OnAfterCreated(CefRefPtr<CefBrowser> browser) { created.push_back(browser); }

bool RecordingClient::DoClose(CefRefPtr<CefBrowser>) {
  order.push_back("DoClose");
  // False lets the engine continue its own close, which sends the delete event to the window.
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
  // Recorded before the model is cleared, so tests see what was offered even when no menu appears.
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

int unused_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in addr is still 0 here, so the kernel picks a free one and getsockname reads it
  // back.
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  socklen_t len = sizeof(addr);
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

namespace {
// Starts `argv` in a process group of its own with standard output into `out_fd` (-1: inherited).
pid_t spawn(const std::vector<std::string>& argv, int out_fd) {
  pid_t pid = fork();
  if (pid == 0) {
    // The child leads a group whose id equals its pid, which lets ~LocalServer signal the whole
    // group with -pid_.
    setpgid(0, 0);
    // The server ends with the test process, also when that one is killed.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The copy made by dup2 does not inherit close-on-exec, so descriptor 1 survives execv while
    // the pipe's original end closes.
    if (out_fd >= 0) dup2(out_fd, 1);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // Reached only when execv fails; _exit skips the exit handlers copied from the test process.
    _exit(127);
  }
  return pid;
}

bool accepts_connections(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
  ::close(fd);
  return ok;
}
}  // namespace

LocalServer LocalServer::python(const std::vector<std::string>& args) {
  LocalServer server;
  int fds[2];
  // Close-on-exec: processes that WebKit starts meanwhile must not hold the pipe.
  if (pipe2(fds, O_CLOEXEC) != 0) return server;
  std::vector<std::string> argv = {"/usr/bin/python3"};
  argv.insert(argv.end(), args.begin(), args.end());
  server.pid_ = spawn(argv, fds[1]);
  ::close(fds[1]);
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The line may arrive in pieces: "80" and then "81\n" give port 8081.
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    char buf[32];
    ssize_t n = poll(&p, 1, 200) == 1 ? read(fds[0], buf, sizeof(buf)) : 0;
    // A poll timeout also gives n == 0 but without POLLHUP, so the loop goes on; a hangup with
    // nothing left to read means the child has ended.
    if (n < 0 || (n == 0 && (p.revents & POLLHUP))) break;
    line.append(buf, n > 0 ? static_cast<size_t>(n) : 0);
  }
  if (line.find('\n') != std::string::npos) server.port_ = atoi(line.c_str());
  ::close(fds[0]);
  return server;
}

LocalServer LocalServer::tinyproxy(const std::string& config, int port) {
  LocalServer server;
  server.pid_ = spawn({"/usr/bin/tinyproxy", "-d", "-c", config}, -1);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (accepts_connections(port)) {
      // Set only after a connection succeeded, so port() stays 0 if the proxy never listens.
      server.port_ = port;
      break;
    }
    usleep(50 * 1000);
  }
  return server;
}

LocalServer::~LocalServer() {
  // A moved-from object or a failed fork holds -1, and negating that would address process 1.
  if (pid_ > 0) {
    // SIGKILL: the test process may block SIGTERM, and the child inherits its signal mask.
    kill(-pid_, SIGKILL);
    // Reaps the killed child so that it does not remain a zombie.
    waitpid(pid_, nullptr, 0);
  }
}

CefBrowserSettings browser_settings() {
  CefBrowserSettings settings;
  // CefString built on a field's address writes through to that field.
  CefString(&settings.sans_serif_font_family).FromASCII("Arial, 16 point");
  settings.local_storage = STATE_ENABLED;
  return settings;
}

}  // namespace platform_cef_test
