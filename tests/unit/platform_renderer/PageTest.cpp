// Real pages in a WebKit view whose web process runs the render side from the helper module:
// native functions, a page extension, page queries through both sides of the message router.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TestPage.h"
#include "helper/TestRenderApp.h"
#include "include/cef_browser.h"
#include "include/wrapper/cef_library_loader.h"
#include "include/wrapper/cef_message_router.h"
#include "net/ProcessMessage.h"
#include "values/ValueVariant.h"
#include "values/Values.h"

namespace {

// The browser side of one test page: the view stands for the browser, its main frame for the frame.
class TestFrame : public CefFrame {
 public:
  // Borrows the view, which the fixture's window keeps alive; the frame must not be used after
  // that window is destroyed.
  explicit TestFrame(WebKitWebView* view) : view_(view) {}
  bool IsValid() override { return true; }
  bool IsMain() override { return true; }
  bool IsFocused() override { return true; }
  CefString GetName() override { return CefString(); }
  int64 GetIdentifier() override { return 1; }
  CefString GetURL() override { return CefString(webkit_web_view_get_uri(view_)); }
  CefRefPtr<CefBrowser> GetBrowser() override { return nullptr; }
  void LoadURL(const CefString& url) override { webkit_web_view_load_uri(view_, url.ToString().c_str()); }
  void ExecuteJavaScript(const CefString&, const CefString&, int) override {}
  CefRefPtr<CefV8Context> GetV8Context() override { return nullptr; }
  // Carries the router's answers to the page: the argument list becomes a GVariant and the message
  // name travels beside it. The helper in the web process has to turn both back into a process
  // message.
  void SendProcessMessage(CefProcessId target, CefRefPtr<CefProcessMessage> message) override {
    // This object lives on the browser side, so a message for any other target is dropped.
    if (target != PID_RENDERER) return;
    GVariant* parameters = tavrin::engine::to_variant(message->GetArgumentList());
    webkit_web_view_send_message_to_page(
        view_, webkit_user_message_new(message->GetName().ToString().c_str(), parameters), nullptr, nullptr, nullptr);
  }

 private:
  WebKitWebView* view_;
  IMPLEMENT_REFCOUNTING(TestFrame);
};

// Gives the router what it needs to tell browsers apart and to reach a frame; the rest are fixed
// answers. Like its frame, it borrows the view.
class TestBrowser : public CefBrowser {
 public:
  explicit TestBrowser(WebKitWebView* view) : view_(view), frame_(new TestFrame(view)) {}
  CefRefPtr<CefBrowserHost> GetHost() override { return nullptr; }
  bool CanGoBack() override { return false; }
  void GoBack() override {}
  bool CanGoForward() override { return false; }
  void GoForward() override {}
  bool IsLoading() override { return webkit_web_view_is_loading(view_); }
  void Reload() override {}
  void StopLoad() override {}
  int GetIdentifier() override { return static_cast<int>(webkit_web_view_get_page_id(view_)); }
  bool IsSame(CefRefPtr<CefBrowser> that) override { return that.get() == this; }
  bool IsPopup() override { return false; }
  // Main and focused frame are the same object, so an answer goes to the page through
  // TestFrame::SendProcessMessage.
  CefRefPtr<CefFrame> GetMainFrame() override { return frame_; }
  CefRefPtr<CefFrame> GetFocusedFrame() override { return frame_; }

 private:
  WebKitWebView* view_;
  CefRefPtr<TestFrame> frame_;
  IMPLEMENT_REFCOUNTING(TestBrowser);
};

// Takes "echo:<text>" (success), "fail:<text>" (failure 42) and "hold:<text>" (kept unanswered);
// leaves everything else to the next handler.
class TestQueryHandler : public CefMessageRouterBrowserSide::Handler {
 public:
  bool OnQuery(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int64 query_id, const CefString& request, bool,
               CefRefPtr<Callback> callback) override {
    const std::string text = request.ToString();
    // Recorded before the prefix is looked at, so refused requests are listed too.
    requests.push_back(text);
    if (text.rfind("echo:", 0) == 0) {
      callback->Success(text);
      // A query that is not persistent ends with its first answer. If this one got through, the
      // page in QueriesAreAnsweredFailedOrRefused would count down twice for one query and set its
      // title before all three results were in.
      callback->Success("a second answer is dropped");
      return true;
    }
    if (text.rfind("fail:", 0) == 0) {
      callback->Failure(42, "failed " + text.substr(5));
      return true;
    }
    if (text.rfind("hold:", 0) == 0) {
      // Kept so that a test can use the callback later, even after the query was canceled.
      held[query_id] = callback;
      return true;
    }
    return false;
  }
  void OnQueryCanceled(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int64 query_id) override {
    canceled.push_back(query_id);
  }

  std::vector<std::string> requests;
  // Sorted by query id, and ids grow, so begin() is the oldest query and rbegin() the newest.
  // Canceled queries stay in here.
  std::map<int64, CefRefPtr<Callback>> held;
  std::vector<int64> canceled;
};

// One GTK window with one WebKit view on pages served by the "tavrintest" scheme, its web
// processes loading the test helper module.
class PageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // GTK has to be initialized before any widget is made; without a display the suite stops here
    // with a readable message.
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
    ASSERT_EQ(cef_load_library(TAVRIN_TEST_FRAMEWORK), 1);
  }

  void SetUp() override {
    // A new context for each test means new web processes and no stored state from the test
    // before.
    context_ = webkit_web_context_new_ephemeral();
    // The directory and the start data below are read when a web process starts, so both must be
    // set before the view loads its first page.
    webkit_web_context_set_web_extensions_directory(context_, TAVRIN_TEST_HELPER_DIR);
    // Element 0 of the start data is the page extension; it must run before the page's scripts.
    CefRefPtr<CefListValue> extra = new tavrin::engine::ListValue();
    extra->SetString(0, "window.extensionSawPage = (typeof window.pageScriptRan !== 'undefined');"
                        " window.extensionRan = true;");
    // Uses the same list-to-variant form as the process messages, so the helper can read it back
    // as a list with the script in element 0.
    webkit_web_context_set_web_extensions_initialization_user_data(context_, tavrin::engine::to_variant(extra));
    // The test object itself is the user data, through which serve() finds pages_.
    webkit_web_context_register_uri_scheme(context_, "tavrintest", &PageTest::serve, this, nullptr);

    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context_));
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // The window takes over the view, so destroying the window in TearDown also ends the view.
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show_all(window_);
    // These two signals are the whole path from the web process to the router: queries and cancels
    // come in through the first, the loss of the process through the second.
    g_signal_connect(view_, "user-message-received", G_CALLBACK(&PageTest::on_message), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(&PageTest::on_terminated), this);

    browser_ = new TestBrowser(view_);
    // Has to be the configuration the helper's render side uses, or queries would go unrecognized.
    router_ = CefMessageRouterBrowserSide::Create(tavrin::test::test_router_config());
    ASSERT_TRUE(router_);
    ASSERT_TRUE(router_->AddHandler(&handler_, false));
  }

  void TearDown() override {
    // The handler comes out of the router while the view still exists; the window goes next and
    // then the test's own reference to the web context.
    router_->RemoveHandler(&handler_);
    gtk_widget_destroy(window_);
    g_object_unref(context_);
    // Let WebKit finish its teardown before the next test.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }

  // Loads `body` (a script) in a page and waits until the page sets a title beginning with
  // "done:"; returns the rest of the title, or "timeout".
  std::string RunPage(const std::string& path, const std::string& script) {
    pages_[path] = tavrin::test::test_page(script);
    webkit_web_view_load_uri(view_, ("tavrintest://pages" + path).c_str());
    return WaitForTitle();
  }

  // Polls the view's title, which is the pages' channel for results. The text "timeout" stays in
  // place when no "done:" title appears in time.
  std::string WaitForTitle() {
    std::string result = "timeout";
    WaitUntil([&] {
      const char* title = webkit_web_view_get_title(view_);
      // The title is null until the page has set one.
      if (title && std::string(title).rfind("done:", 0) == 0) {
        result = std::string(title).substr(5);
        return true;
      }
      return false;
    });
    return result;
  }

  // Runs the main loop until `ready` holds or the bound passes; returns `ready`'s last answer.
  bool WaitUntil(const std::function<bool()>& ready) {
    // FALSE makes an iteration return at once when nothing is waiting; a blocking one could sleep
    // past the time bound.
    return tavrin::test::wait_until(ready, [] { g_main_context_iteration(nullptr, FALSE); });
  }

  static void serve(WebKitURISchemeRequest* request, gpointer self) {
    auto* test = static_cast<PageTest*>(self);
    const std::string path = webkit_uri_scheme_request_get_path(request);
    auto it = test->pages_.find(path);
    if (it == test->pages_.end()) {
      GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such page");
      // A request for an unknown page has to be finished with an error, or its load would stay
      // open.
      webkit_uri_scheme_request_finish_error(request, error);
      g_error_free(error);
      return;
    }
    // The stream gets its own copy and frees it with g_free, so WebKit can go on reading while a
    // test changes pages_.
    GInputStream* stream = g_memory_input_stream_new_from_data(g_strdup(it->second.c_str()),
                                                               static_cast<gssize>(it->second.size()), g_free);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(it->second.size()), "text/html");
    // WebKit holds its own reference to the stream by now.
    g_object_unref(stream);
  }

  // Turns the WebKit message back into a process message and hands it to the router as coming from
  // the renderer. The result tells WebKit whether the message was handled.
  static gboolean on_message(WebKitWebView*, WebKitUserMessage* message, gpointer self) {
    auto* test = static_cast<PageTest*>(self);
    CefRefPtr<tavrin::engine::ProcessMessage> decoded = new tavrin::engine::ProcessMessage(
        webkit_user_message_get_name(message),
        tavrin::engine::list_from_variant(webkit_user_message_get_parameters(message)));
    return test->router_->OnProcessMessageReceived(test->browser_, test->browser_->GetMainFrame(), PID_RENDERER,
                                                   decoded);
  }

  // Runs inside the main loop on the test's thread, so a test that sees terminated_ also sees the
  // cancellations made here.
  static void on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
    auto* test = static_cast<PageTest*>(self);
    test->terminated_ = true;
    test->router_->OnRenderProcessTerminated(test->browser_);
  }

  // This reference is owned and released in TearDown; the view and the window below belong to GTK.
  WebKitWebContext* context_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GtkWidget* window_ = nullptr;
  std::map<std::string, std::string> pages_;
  CefRefPtr<TestBrowser> browser_;
  CefRefPtr<CefMessageRouterBrowserSide> router_;
  TestQueryHandler handler_;
  bool terminated_ = false;
};

// The text holds seven UTF-16 units, among them the pair d83d de00 and the lone surrogate d800,
// and must survive both directions. The page then tries to change the property by assignment, by
// redefinition and by replacing the whole object; "original" shows that none of them worked.
TEST_F(PageTest, NativeFunctionsExtensionAndReadOnlyProperties) {
  const std::string result = RunPage("/native.html", R"JS(
    const r = {};
    r.extensionFirst = window.extensionRan === true && window.extensionSawPage === false;
    const text = 'a\u00fc\u20ac\ud83d\ude00\ud800z';
    r.echoSame = tavrinTest.echo(text) === text;
    r.units = tavrinTest.units(text);
    try { tavrinTest.fail(); r.thrown = 'no exception'; }
    catch (e) { r.thrown = (e instanceof Error) + ' ' + e.message; }
    tavrinTest.fixed = 'replaced';
    try { Object.defineProperty(tavrinTest, 'fixed', { value: 'redefined' }); } catch (e) {}
    window.tavrinTest = null;
    r.fixed = tavrinTest.fixed;
    r.types = typeof zephQuery + ' ' + typeof zephCancelQuery;
    document.title = 'done:' + JSON.stringify(r);
  )JS");
  EXPECT_EQ(result,
            "{\"extensionFirst\":true,\"echoSame\":true,\"units\":\"0061 00fc 20ac d83d de00 d800 007a\","
            "\"thrown\":\"true Native failure: \u00fc\U0001F600\",\"fixed\":\"original\","
            "\"types\":\"function function\"}");
}

// The frame asks its own query and writes the answer into the parent's title. That title therefore
// proves that the extension, the native functions and the answer reached the frame's own context,
// not just the outer page.
TEST_F(PageTest, FramesGetContextsAndAnswersOfTheirOwn) {
  // Stored before the outer page runs, because that page requests "/frame.html" as soon as its
  // document is parsed.
  pages_["/frame.html"] = tavrin::test::test_page(R"JS(
    zephQuery({ request: 'echo:from the frame', onSuccess: t => {
      parent.document.title = 'done:' + window.extensionRan + ' ' + typeof tavrinTest.echo + ' ' + t;
    } });
  )JS");
  EXPECT_EQ(RunPage("/outer.html", R"JS(
    document.addEventListener('DOMContentLoaded', () => {
      const frame = document.createElement('iframe');
      frame.src = '/frame.html';
      document.body.appendChild(frame);
    });
  )JS"),
            "true function echo:from the frame");
}

// Sends one query for each outcome: answered, failed by the handler, and taken by no handler. The
// counter starts at 3 and the title is set at 0, so the order of the answers does not matter.
TEST_F(PageTest, QueriesAreAnsweredFailedOrRefused) {
  const std::string result = RunPage("/queries.html", R"JS(
    const r = {};
    let left = 3;
    const finish = () => { if (--left === 0) document.title = 'done:' + JSON.stringify(r); };
    zephQuery({ request: 'echo:gr\u00fc\u00df \ud83d\ude00', onSuccess: t => { r.success = t; finish(); },
                onFailure: (c, m) => { r.success = [c, m]; finish(); } });
    zephQuery({ request: 'fail:now', onSuccess: t => { r.failure = t; finish(); },
                onFailure: (c, m) => { r.failure = [c, m]; finish(); } });
    zephQuery({ request: 'nobody:takes this', onSuccess: t => { r.none = t; finish(); },
                onFailure: (c, m) => { r.none = [c, m]; finish(); } });
  )JS");
  EXPECT_EQ(result,
            "{\"success\":\"echo:gr\u00fc\u00df \U0001F600\",\"failure\":[42,\"failed now\"],"
            "\"none\":[-1,\"The query has been canceled\"]}");
  // Null for both arguments counts over all browsers and handlers.
  EXPECT_EQ(router_->GetPendingCount(nullptr, nullptr), 0);
}

// The first cancel returns true and a repeated one false, because the query is then no longer
// pending in the page.
TEST_F(PageTest, CancelledQueryReachesHandlerAndLaterAnswerIsDropped) {
  const std::string result = RunPage("/cancel.html", R"JS(
    window.late = 'none';
    const id = zephQuery({ request: 'hold:1', onSuccess: t => { window.late = t; } });
    const cancelled = zephCancelQuery(id);
    const again = zephCancelQuery(id);
    document.title = 'done:' + cancelled + ' ' + again;
  )JS");
  EXPECT_EQ(result, "true false");
  // The page knows its result at once, but the cancel still has to travel to the browser side.
  ASSERT_TRUE(WaitUntil([&] { return !handler_.canceled.empty(); }));
  ASSERT_EQ(handler_.held.size(), 1u);
  EXPECT_EQ(handler_.canceled.front(), handler_.held.begin()->first);
  // The handler may still hold the callback of a canceled query; using it must not bring the query
  // back to life.
  handler_.held.begin()->second->Success("too late");
  EXPECT_EQ(router_->GetPendingCount(browser_, nullptr), 0);
}

// Ends three held queries in three ways: by navigation, by killing the web process and by closing
// the browser. After each step the handler must have one more canceled query.
TEST_F(PageTest, PendingQueriesEndWithTheirContextProcessOrBrowser) {
  const std::string hold = R"JS(
    zephQuery({ request: 'hold:' + location.pathname });
    document.title = 'done:sent';
  )JS";
  // Navigating away releases the context: its pending query is cancelled.
  ASSERT_EQ(RunPage("/first.html", hold), "sent");
  // The title can arrive before the query, so the handler is waited for separately.
  ASSERT_TRUE(WaitUntil([&] { return handler_.held.size() == 1; }));
  ASSERT_EQ(RunPage("/second.html", hold), "sent");
  // The new page's query and the old page's cancel come independently, so both conditions are
  // awaited together.
  ASSERT_TRUE(WaitUntil([&] { return handler_.held.size() == 2 && handler_.canceled.size() == 1; }));
  EXPECT_EQ(handler_.canceled[0], handler_.held.begin()->first);

  // A killed web process cancels what its pages waited for.
  webkit_web_view_terminate_web_process(view_);
  ASSERT_TRUE(WaitUntil([&] { return terminated_; }));
  // Checked without a wait, because on_terminated lets the router cancel before it returns.
  ASSERT_EQ(handler_.canceled.size(), 2u);
  EXPECT_EQ(handler_.canceled[1], handler_.held.rbegin()->first);

  // Closing the browser cancels the rest.
  ASSERT_EQ(RunPage("/third.html", hold), "sent");
  ASSERT_TRUE(WaitUntil([&] { return handler_.held.size() == 3; }));
  // No real browser closes here, so the test makes the call itself; the cancel happens within it
  // and can be checked at once.
  router_->OnBeforeClose(browser_);
  ASSERT_EQ(handler_.canceled.size(), 3u);
  EXPECT_EQ(router_->GetPendingCount(nullptr, nullptr), 0);
}

}  // namespace
