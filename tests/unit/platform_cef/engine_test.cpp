// The real engine: threads, a "client" page served by a scheme handler, load errors, titles,
// popups, the close sequence and request-context preferences, in WebKit windows under Xvfb.
#include <webkit2/webkit2.h>

#include <map>
#include <thread>

#include "EngineFixture.h"
#include "include/cef_request_context.h"
#include "include/cef_scheme.h"

namespace platform_cef_test {
namespace {

// Googletest runs SetUp once before the first test and TearDown once after the last, so the tests
// here share one running engine. State a test leaves behind in the engine, such as a registered
// scheme handler factory, is still there for the next test.
class EngineEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { start_engine(); }
  void TearDown() override { stop_engine(); }
};
// Registered during static initialization, ahead of the test run. Googletest owns the environment
// object and deletes it, so nothing here may delete it.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new EngineEnvironment());

// Adapts a callable to CefTask. The callable is stored by value, but whatever a lambda captured by
// reference has to exist still when the engine gets round to Execute.
template <typename F>
class Task : public CefTask {
 public:
  explicit Task(F f) : f_(f) {}
  void Execute() override { f_(); }

 private:
  F f_;
  IMPLEMENT_REFCOUNTING(Task);
};
// Deduces F from the argument, which lets a lambda be posted although its type cannot be written
// out.
template <typename F>
CefRefPtr<CefTask> task(F f) {
  return new Task<F>(f);
}

TEST(EngineThreadsTest, TasksRunOnTheirThreads) {
  // -1 means the task has not run, 0 that it ran on the wrong thread and 1 that it ran on the
  // right one.
  std::atomic<int> io{-1}, file{-1}, ui{-1};
  EXPECT_TRUE(CefCurrentlyOn(TID_UI));
  EXPECT_FALSE(CefCurrentlyOn(TID_IO));
  ASSERT_TRUE(CefPostTask(TID_IO, task([&] { io = CefCurrentlyOn(TID_IO) && !CefCurrentlyOn(TID_UI); })));
  ASSERT_TRUE(CefPostTask(TID_FILE_USER_VISIBLE, task([&] {
    file = CefCurrentlyOn(TID_FILE_USER_VISIBLE);
    // Back to the UI thread from an engine thread.
    CefPostTask(TID_UI, task([&] { ui = CefCurrentlyOn(TID_UI); }));
  })));
  // Waits for "has run", not for "was right": a task on the wrong thread stores 0, ends the wait
  // at once and fails its own check below instead of using up the time limit. The wait has to turn
  // the main loop, because the task posted to TID_UI runs on this very thread.
  EXPECT_TRUE(run_until([&] { return io >= 0 && file >= 0 && ui >= 0; }));
  EXPECT_EQ(io, 1);
  EXPECT_EQ(file, 1);
  EXPECT_EQ(ui, 1);
}

// Serves a few fixed files; records what each request looked like.
struct Served {
  // 0 is not an HTTP status here but a marker: ProcessRequest then refuses the request.
  int status;
  std::string mime, body;
  std::multimap<CefString, CefString> headers;
};

// Answers one request from its own copy of a Served, so its read offset is not shared with other
// requests. The off_io counter belongs to the Factory and is held as a plain pointer, so the
// factory has to outlive its handlers.
class FileHandler : public CefResourceHandler {
 public:
  FileHandler(Served served, std::atomic<int>* off_io) : served_(std::move(served)), off_io_(off_io) {}
  bool ProcessRequest(CefRefPtr<CefRequest>, CefRefPtr<CefCallback> callback) override {
    check_thread();
    // Returning false drops the request without a response. Returning true promises that Continue
    // follows, after which the engine asks for headers and body. The thread's lambda copies the
    // callback reference, which keeps the callback alive after this method has returned and the
    // thread is detached.
    if (served_.status == 0) return false;
    // Answer from another thread, as a handler that waits for its data would.
    std::thread([callback] { callback->Continue(); }).detach();
    return true;
  }
  void GetResponseHeaders(CefRefPtr<CefResponse> response, int64& length, CefString&) override {
    check_thread();
    response->SetStatus(served_.status);
    response->SetMimeType(served_.mime);
    response->SetHeaderMap(served_.headers);
    // Announces the full body size, although ReadResponse hands the body out in pieces.
    length = static_cast<int64>(served_.body.size());
  }
  // Copies the next piece and moves the offset on; false with bytes_read at 0 marks the end. The 7
  // bytes of "missing" take one read that returns 7 and a second call that returns false. With its
  // 5000 bytes of padding, page.html needs at least eight reads of up to 700 bytes.
  bool ReadResponse(void* out, int bytes_to_read, int& bytes_read, CefRefPtr<CefCallback>) override {
    check_thread();
    bytes_read = 0;
    if (offset_ >= served_.body.size()) return false;
    // Small pieces: the body arrives over several reads.
    size_t n = std::min<size_t>({static_cast<size_t>(bytes_to_read), 700, served_.body.size() - offset_});
    // n is the smallest of the room in the buffer, 700 and what is left of the body, so the copy
    // stays inside both buffers.
    memcpy(out, served_.body.data() + offset_, n);
    offset_ += n;
    bytes_read = static_cast<int>(n);
    return true;
  }

 private:
  // Only counts calls made off TID_IO; the test thread compares the total with 0 at the end. The
  // counter is atomic because it is written and read on different threads.
  void check_thread() {
    if (!CefCurrentlyOn(TID_IO)) ++*off_io_;
  }
  Served served_;
  size_t offset_ = 0;
  std::atomic<int>* off_io_;
  IMPLEMENT_REFCOUNTING(FileHandler);
};

// Create runs on an engine thread while the tests read the records on theirs, so types and
// had_browser are touched only under the mutex. files needs no lock: it is filled before the
// factory is registered and only read afterwards.
class Factory : public CefSchemeHandlerFactory {
 public:
  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>, const CefString& scheme,
                                       CefRefPtr<CefRequest> request) override {
    if (!CefCurrentlyOn(TID_IO)) ++off_io;
    std::string url = request->GetURL().ToString();
    std::string path = url.substr(url.find("://") + 3);
    path = path.substr(path.find('/'));
    {
      std::lock_guard<std::mutex> lock(mutex);
      // Keyed by path, so a repeated request overwrites the earlier record.
      types[path] = request->GetResourceType();
      // Folds two checks into one flag: a browser was passed and the scheme name arrived as
      // "client".
      had_browser[path] = browser != nullptr && scheme == "client";
    }
    auto it = files.find(path);
    // An unknown path still gets a handler, one that answers 404, so it differs from a refused
    // request, which has status 0.
    return new FileHandler(it == files.end() ? Served{404, "text/plain", "missing", {}} : it->second, &off_io);
  }

  std::map<std::string, Served> files;
  std::mutex mutex;
  std::map<std::string, int> types;
  std::map<std::string, bool> had_browser;
  std::atomic<int> off_io{0};
  IMPLEMENT_REFCOUNTING(Factory);
};

// Builds a new factory on each call, so a test starts with empty records, and returns it so the
// test can look into them. The engine must be running by then.
CefRefPtr<Factory> install_factory() {
  CefRefPtr<Factory> factory = new Factory();
  // Placed ahead of the script in page.html. The script, and with it the final title, is reached
  // only if the later pieces of the body arrive too.
  const std::string padding(5000, 'x');
  factory->files["/page.html"] = {
      200, "text/html",
      "<html><head><title>first</title><link rel=stylesheet href='style.css'></head><body>"
      "<img src='pic.png'><!--" + padding + "--><script>"
      "fetch('data.txt').then(r => r.text().then(t => { document.title = r.status + '|' +"
      " r.headers.get('X-Test') + '|' + r.headers.get('Content-Type') + '|' + t; }),"
      " e => { document.title = 'fetch failed ' + e; });"
      "</script></body></html>",
      {}};
  factory->files["/style.css"] = {200, "text/css", "body { color: red; }", {}};
  // The body need not decode as an image; the test looks at the resource type of the request.
  factory->files["/pic.png"] = {200, "image/png", "not really a png", {}};
  // Status 201 differs from the page's own 200, so the title built by the script shows that the
  // status of this very response came through.
  factory->files["/data.txt"] = {201, "text/plain", "payload", {{"X-Test", "yes"}}};
  // Asks for three new windows in three ways: window.open with a size, window.open without one,
  // and a scripted click on a target=_blank link.
  factory->files["/popups.html"] = {
      200, "text/html",
      "<html><body><a id=l href='client://host/tab.html' target=_blank>tab</a><script>"
      "window.open('client://host/popup.html', 'p', 'width=300,height=200');"
      "window.open('client://host/window.html');"
      "document.getElementById('l').click();"
      "</script></body></html>",
      {}};
  // With no body margin the link covers 400 by 300 pixels from the top left corner, so a click at
  // (20, 20) is sure to hit it.
  factory->files["/background.html"] = {
      200, "text/html",
      "<html><body style='margin:0'><a href='client://host/tab.html' target=_blank"
      " style='display:block;width:400px;height:300px'>tab</a></body></html>",
      {}};
  factory->files["/popup.html"] = {200, "text/html", "<html><head><title>popup</title></head></html>", {}};
  factory->files["/window.html"] = factory->files["/popup.html"];
  factory->files["/tab.html"] = factory->files["/popup.html"];
  factory->files["/refused"] = {0, "", "", {}};
  // The relative link '../style.css' resolves against /resources/pages/ to /resources/style.css,
  // which is registered just below.
  factory->files["/resources/pages/error.html"] = {
      400, "text/html", "<html><head><title>error page</title><link rel=stylesheet href='../style.css'></head></html>", {}};
  factory->files["/resources/style.css"] = factory->files["/style.css"];
  EXPECT_TRUE(CefRegisterSchemeHandlerFactory("client", "", factory));
  return factory;
}

// Creates the browser as a child of the window's box and returns it at once. A failure is recorded
// with EXPECT, so the caller may still receive null and has to check before using it.
CefRefPtr<CefBrowser> open(TestWindow& window, CefRefPtr<RecordingClient> client, const std::string& url) {
  CefWindowInfo info;
  info.SetAsChild(window.box, 0, 0, 640, 480);
  CefRefPtr<CefBrowser> browser =
      CefBrowserHost::CreateBrowserSync(info, client, url, browser_settings(), nullptr, nullptr);
  EXPECT_TRUE(browser);
  return browser;
}

// Closes the browser and runs the loop until it is gone (bounded).
void close_and_wait(CefRefPtr<CefBrowser> browser, RecordingClient& client) {
  // Compares with the count from before the call because one client can serve several browsers. In
  // the popup test the first close takes closed from 0 to 1, and the second has to wait for 2.
  int before = client.closed;
  browser->GetHost()->CloseBrowser(true);
  EXPECT_TRUE(run_until([&] { return client.closed > before; }, 10));
}

TEST(EngineSchemeTest, ClientPageIsServedWithStatusTypeAndHeaders) {
  CefRefPtr<Factory> factory = install_factory();
  TestWindow window;
  CefRefPtr<RecordingClient> client = new RecordingClient();
  CefRefPtr<CefBrowser> browser = open(window, client, "client://host/page.html");
  ASSERT_TRUE(browser);
  EXPECT_EQ(client->created.size(), 1u);
  EXPECT_FALSE(browser->IsPopup());
  EXPECT_GT(browser->GetIdentifier(), 0);
  EXPECT_NE(browser->GetHost()->GetWindowHandle(), nullptr);
  // The first title, "first", has no '|', so this waits for the one the script sets after its
  // fetch. A failed fetch sets a title without '|' as well, which then shows up in the failure
  // message.
  ASSERT_TRUE(run_until([&] { return !client->titles.empty() && client->titles.back().find('|') != std::string::npos; }))
      << (client->titles.empty() ? "no title" : client->titles.back());
  EXPECT_EQ(client->titles.back(), "201|yes|text/plain|payload");
  EXPECT_EQ(client->titles.front(), "first");
  // The title may change before the load's end is reported.
  ASSERT_TRUE(run_until([&] { return !client->load_end_status.empty(); }));
  EXPECT_EQ(client->load_end_status.front(), 200);
  {
    // Create writes these maps on an engine thread, so even reading them here takes the lock.
    std::lock_guard<std::mutex> lock(factory->mutex);
    EXPECT_EQ(factory->types["/page.html"], RT_MAIN_FRAME);
    EXPECT_EQ(factory->types["/style.css"], RT_STYLESHEET);
    EXPECT_EQ(factory->types["/pic.png"], RT_IMAGE);
    EXPECT_TRUE(factory->had_browser["/page.html"]);
  }
  EXPECT_EQ(factory->off_io, 0) << "every handler call runs on TID_IO";
  EXPECT_GE(process_events().render_thread_created, 1);
  EXPECT_TRUE(process_events().render_thread_on_io);
  close_and_wait(browser, *client);
}

// Loads `url` in a new browser and returns the load error it reports (0: none within the bound).
int load_error_of(const std::string& url) {
  TestWindow window;
  CefRefPtr<RecordingClient> client = new RecordingClient();
  CefRefPtr<CefBrowser> browser = open(window, client, url);
  // The result is not checked here: on a timeout load_error stays 0, load_error_url does not
  // match, and the caller's comparison with a real error code fails.
  run_until([&] { return client->load_error != 0; });
  EXPECT_EQ(client->load_error_url, url);
  close_and_wait(browser, *client);
  return client->load_error;
}

TEST(EngineSchemeTest, UrlWithoutHostAndAnErrorStatus) {
  CefRefPtr<Factory> factory = install_factory();
  TestWindow window;
  CefRefPtr<RecordingClient> client = new RecordingClient();
  CefRefPtr<CefBrowser> browser = open(window, client, "client:///resources/pages/error.html");
  ASSERT_TRUE(run_until([&] { return !client->load_end_status.empty(); }));
  // A page served with an error status still counts as a finished load and reports its status
  // through OnLoadEnd.
  EXPECT_EQ(client->load_end_status.front(), 400);
  // The stylesheet is a request of its own and may come after the page's load end. Each poll takes
  // the lock and lets go of it again, so the engine thread can record the request in between.
  EXPECT_TRUE(run_until([&] {
    std::lock_guard<std::mutex> lock(factory->mutex);
    return factory->types.count("/resources/style.css") != 0;
  }));
  {
    std::lock_guard<std::mutex> lock(factory->mutex);
    EXPECT_EQ(factory->types["/resources/pages/error.html"], RT_MAIN_FRAME);
    EXPECT_EQ(factory->types["/resources/style.css"], RT_STYLESHEET);
  }
  // The load's end may be reported before the title changes.
  ASSERT_TRUE(run_until([&] { return !client->titles.empty(); }));
  EXPECT_EQ(client->titles.back(), "error page");
  close_and_wait(browser, *client);
}

TEST(EngineLoadTest, RefusedConnectionReportsItsErrorCode) {
  // The port was free a moment ago and nothing listens on it, so the connection is refused.
  EXPECT_EQ(load_error_of("http://127.0.0.1:" + std::to_string(unused_port()) + "/"), ERR_CONNECTION_REFUSED);
}

TEST(EngineLoadTest, RestrictedPortIsReportedInsteadOfIgnored) {
  // Expecting ERR_UNSAFE_PORT rather than ERR_CONNECTION_REFUSED shows that the port number itself
  // was turned down.
  EXPECT_EQ(load_error_of("http://127.0.0.1:1/"), ERR_UNSAFE_PORT);
}

TEST(EngineLoadTest, RequestRefusedBySchemeHandlerIsAborted) {
  install_factory();
  // The entry for this path has status 0, which makes FileHandler return false from
  // ProcessRequest.
  EXPECT_EQ(load_error_of("client://host/refused"), ERR_ABORTED);
}

// Answered, the challenge loads the page; not answered (GetAuthCredentials false), the load goes on
// without credentials and the view shows the server's own 401 page.
TEST(EngineAuthTest, CredentialsAnswerTheServerChallenge) {
  struct Case {
    std::string user;
    // Serves twice: as the path requested from the server and as the page title expected at the
    // end.
    std::string title;
    int status;  // of OnLoadEnd
  } cases[] = {{"u", "authorized", 200}, {"", "denied", 401}};
  for (const auto& c : cases) {
    LocalServer server = LocalServer::python({TAVRIN_AUTH_SERVER});  // one per case: no credentials carried over
    ASSERT_GT(server.port(), 0);
    const std::string port = std::to_string(server.port());
    TestWindow window;
    CefRefPtr<RecordingClient> client = new RecordingClient();
    client->auth_user = c.user;
    client->auth_password = "p";
    CefRefPtr<CefBrowser> browser = open(window, client, "http://127.0.0.1:" + port + "/" + c.title);
    // Stops on a load end or on an error, so an unexpected error fails promptly with its code
    // instead of running into the time limit.
    EXPECT_TRUE(run_until([&] { return !client->load_end_status.empty() || client->load_error != 0; }, 10))
        << c.title << " " << client->auth.size() << " challenges";
    ASSERT_FALSE(client->auth.empty()) << c.title << " error " << client->load_error << " ends "
                                        << client->load_end_status.size() << " port " << port;
    EXPECT_EQ(client->auth.front(), "server|127.0.0.1|" + port + "|tavrin-test|basic");
    EXPECT_EQ(client->load_error, 0) << c.title;
    // Compares the whole list: exactly one load end is expected, so an answered challenge must not
    // report its 401 as an end of its own.
    EXPECT_EQ(client->load_end_status, std::vector<int>{c.status}) << c.title;
    EXPECT_TRUE(run_until([&] { return !client->titles.empty() && client->titles.back() == c.title; }, 10))
        << ::testing::PrintToString(client->titles);
    close_and_wait(browser, *client);
  }
}

TEST(EnginePopupTest, DispositionsAndTheAllowedPopup) {
  install_factory();
  TestWindow window;
  CefRefPtr<RecordingClient> client = new RecordingClient();
  CefRefPtr<CefBrowser> browser = open(window, client, "client://host/popups.html");
  // Needs both conditions: three decisions show that each attempt was seen, and two browsers show
  // that the allowed popup has been created besides the first one.
  ASSERT_TRUE(run_until([&] { return client->popup_dispositions.size() >= 3 && client->created.size() >= 2; }))
      << client->popup_dispositions.size() << " decisions";
  // Looks URLs up by disposition, so the order in which the three attempts are reported does not
  // matter.
  std::map<int, std::string> decided;
  for (size_t i = 0; i < client->popup_dispositions.size(); ++i)
    decided[client->popup_dispositions[i]] = client->popup_urls[i];
  EXPECT_EQ(decided[WOD_NEW_POPUP], "client://host/popup.html");
  EXPECT_EQ(decided[WOD_NEW_WINDOW], "client://host/window.html");
  EXPECT_EQ(decided[WOD_NEW_FOREGROUND_TAB], "client://host/tab.html");
  ASSERT_EQ(client->created.size(), 2u) << "only the popup (disposition 5) was allowed";
  CefRefPtr<CefBrowser> popup = client->created[1];
  EXPECT_TRUE(popup->IsPopup());
  EXPECT_FALSE(popup->IsSame(browser));
  close_and_wait(popup, *client);
  close_and_wait(browser, *client);
}

// Visible pop-up windows (a shown context menu is one); `dismiss` pops shown menus down.
int visible_popups(bool dismiss = false) {
  int n = 0;
  // The list belongs to the caller and is freed below; the windows in it do not.
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next) {
    if (gtk_window_get_window_type(GTK_WINDOW(l->data)) != GTK_WINDOW_POPUP || !gtk_widget_get_visible(GTK_WIDGET(l->data)))
      continue;
    ++n;
    // GTK shows a menu as the child of a popup window. Popups with another kind of child are
    // counted but not dismissed.
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(l->data));
    if (dismiss && child && GTK_IS_MENU(child)) gtk_menu_popdown(GTK_MENU(child));
  }
  g_list_free(all);
  return n;
}

// A browser in its own window with `url` loaded (its load has ended), its view sized.
struct LoadedPage {
  // Members are built in the order of their declaration, so the window exists before open() uses
  // it, and on destruction the browser reference is dropped before the window goes. Closing the
  // browser is left to the test.
  explicit LoadedPage(const std::string& url, bool keep_menu = false) : client(new RecordingClient()) {
    client->keep_menu = keep_menu;
    browser = open(window, client, url);
    loaded = browser && run_until([&] { return !client->load_end_status.empty(); });
    // The condition never holds, so this simply turns the loop for 0.3 seconds. Without it a click
    // could reach a view that has not been laid out yet.
    run_until([] { return false; }, 0.3);  // the view gets its size
  }
  GtkWidget* view() const { return static_cast<GtkWidget*>(browser->GetHost()->GetWindowHandle()); }

  TestWindow window;
  CefRefPtr<RecordingClient> client;
  CefRefPtr<CefBrowser> browser;
  bool loaded = false;
};

// A click of `button` at (x, y) of the view, as the X server would deliver it.
void click(GtkWidget* view, int x, int y, guint button) {
  // The view has to be realized by now, as it has no GdkWindow before that.
  GdkWindow* window = gtk_widget_get_window(view);
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(view));
  for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    // gdk_event_free drops a reference on the event's window, so the event needs one of its own.
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.button = button;
    event->button.x = x;
    event->button.y = y;
    event->button.time = GDK_CURRENT_TIME;
    // An event made by hand carries no device, so it gets the seat's pointer, as a real click
    // would have.
    gdk_event_set_device(event, gdk_seat_get_pointer(seat));
    gtk_widget_event(view, event);
    gdk_event_free(event);
  }
}

TEST(EnginePopupTest, MiddleClickOnALinkOpensInTheBackground) {
  install_factory();
  LoadedPage page("client://host/background.html");
  ASSERT_TRUE(page.loaded);
  click(page.view(), 20, 20, 2);
  ASSERT_TRUE(run_until([&] { return !page.client->popup_dispositions.empty(); }, 10));
  // One entry is expected: a middle click (button 2) gives the background disposition, where the
  // scripted click in popups.html gave the foreground one.
  EXPECT_EQ(page.client->popup_dispositions, std::vector<int>{WOD_NEW_BACKGROUND_TAB});
  EXPECT_EQ(page.client->created.size(), 1u) << "refused: no browser made";
  close_and_wait(page.browser, *page.client);
}

TEST(EngineContextMenuTest, HandlerSeesTheMenuAndAnEmptyModelShowsNone) {
  install_factory();
  for (bool keep : {false, true}) {
    LoadedPage page("client://host/popup.html", keep);
    ASSERT_TRUE(page.loaded);
    auto& client = page.client;
    // Taken before the click so that popups already on screen are not mistaken for the menu.
    int before = visible_popups();
    click(page.view(), 5, 5, 3);
    ASSERT_TRUE(run_until([&] { return !client->menu_sizes.empty(); }, 10));
    EXPECT_GT(client->menu_sizes.front(), 0u) << "WebKit's own items reach the model";
    // Waiting for a menu ends as soon as one shows, so 5 seconds cost little. Proving that none
    // shows always uses up the whole wait, hence the short half second.
    bool shown = run_until([&] { return visible_popups() > before; }, keep ? 5 : 0.5);
    EXPECT_EQ(shown, keep);
    visible_popups(true);  // an open menu's grab would hold off the window's close
    close_and_wait(page.browser, *client);
  }
}

TEST(EngineLoadTest, EndedWebProcessIsReported) {
  install_factory();
  LoadedPage page("client://host/popup.html");
  ASSERT_TRUE(page.loaded);
  webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(page.view()));
  ASSERT_TRUE(run_until([&] { return !page.client->terminations.empty(); }, 10));
  EXPECT_EQ(page.client->terminations.front(), TS_PROCESS_WAS_KILLED);
  // Closing has to work, and be reported, even after the web process has ended.
  close_and_wait(page.browser, *page.client);
}

TEST(EngineCloseTest, CloseBrowserClosesTheWindowAndEndsTheLoop) {
  TestWindow window;
  CefRefPtr<RecordingClient> client = new RecordingClient();
  // Window and client append to the same list, which makes the order between their events visible.
  window.order = &client->order;
  CefRefPtr<CefBrowser> browser = open(window, client, "about:blank");
  client->quit_on_close = true;
  bool timed_out = false;
  // Watchdog for the blocking loop below: if no close has been reported after 15 seconds, it ends
  // the loop so that the test fails instead of hanging.
  CefPostDelayedTask(TID_UI, task([&] {
                       timed_out = client->closed == 0;
                       if (timed_out) CefQuitMessageLoop();
                     }),
                     15000);
  // Passes false, a close that is not forced, unlike close_and_wait. The expected order is
  // DoClose, then the window's delete-event, then OnBeforeClose.
  browser->GetHost()->CloseBrowser(false);
  CefRunMessageLoop();
  ASSERT_FALSE(timed_out);
  EXPECT_EQ(client->order, (std::vector<std::string>{"DoClose", "delete", "OnBeforeClose"}));
  EXPECT_TRUE(window.destroyed);
  // The browser reference still works after the close, but its main frame must report itself
  // invalid.
  EXPECT_FALSE(browser->GetMainFrame()->IsValid());
}

TEST(EngineCloseTest, ViewTakenOutOfItsWindowClosesTheBrowser) {
  TestWindow window;
  CefRefPtr<RecordingClient> client = new RecordingClient();
  window.order = &client->order;
  CefRefPtr<CefBrowser> browser = open(window, client, "about:blank");
  // The window layer's "set content view to none".
  gtk_container_remove(GTK_CONTAINER(window.window), window.box);
  ASSERT_TRUE(run_until([&] { return client->closed == 1; }, 10));
  // No "delete" in between: here the view leaves the window, and the window itself is never asked
  // to close.
  EXPECT_EQ(client->order, (std::vector<std::string>{"DoClose", "OnBeforeClose"}));
  EXPECT_EQ(window.delete_events, 0);
}

TEST(EngineContextTest, ProxyPreferenceAcceptsOnlyAutoDetect) {
  CefRefPtr<CefRequestContext> context = CefRequestContext::GetGlobalContext();
  ASSERT_TRUE(context);
  EXPECT_TRUE(context->IsGlobal());
  CefRefPtr<CefDictionaryValue> dict = CefDictionaryValue::Create();
  dict->SetString("mode", "auto-detect");
  CefRefPtr<CefValue> value = CefValue::Create();
  value->SetDictionary(dict);
  CefString error;
  EXPECT_TRUE(context->SetPreference("proxy", value, error)) << error.ToString();
  EXPECT_TRUE(context->HasPreference("proxy"));

  // Changes dict but does not set value again. The refusal therefore shows that value sees the
  // change: a copy would still say "auto-detect" and be accepted as above.
  dict->SetString("mode", "fixed_servers");
  EXPECT_FALSE(context->SetPreference("proxy", value, error));
  EXPECT_FALSE(error.empty());
  // Empties the message of the previous refusal, so the text checked next can only come from the
  // next call.
  error.clear();
  EXPECT_FALSE(context->SetPreference("homepage", value, error));
  EXPECT_EQ(error.ToString(), "Unknown preference: homepage");

  CefRefPtr<CefRequestContext> own = CefRequestContext::CreateContext(CefRequestContextSettings(), nullptr);
  ASSERT_TRUE(own);
  EXPECT_FALSE(own->IsGlobal());
  // A context created separately must not compare as the same one as the global context.
  EXPECT_FALSE(own->IsSame(context));
}

}  // namespace
}  // namespace platform_cef_test
