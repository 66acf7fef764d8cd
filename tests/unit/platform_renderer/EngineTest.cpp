// The web-process side through the whole engine: CefInitialize, a browser on pages of a test
// scheme handler, the extra-info list of OnRenderProcessThreadCreated as the start data, and
// process messages between the client and the render side's router.

#include <gtest/gtest.h>
#include <glib.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TestPage.h"
#include "TestPageHandler.h"
#include "helper/TestRenderApp.h"
#include "include/cef_app.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/cef_scheme.h"
#include "include/wrapper/cef_library_loader.h"
#include "include/wrapper/cef_message_router.h"

namespace {

// Maps the path after "/pages" to a page's HTML. Tests add an entry before they load it, and
// entries stay for the whole run.
std::map<std::string, std::string>& pages() {
  static std::map<std::string, std::string> table;
  return table;
}

// Serves pages() by URL path (IO thread).
class PageHandler : public tavrin::test::HtmlBodyHandler {
 public:
  bool ProcessRequest(CefRefPtr<CefRequest> request, CefRefPtr<CefCallback> callback) override {
    std::string url = request->GetURL().ToString();
    auto it = pages().find(url.substr(url.find("/pages") + 6));
    if (it == pages().end()) return false;
    // The body has to be in place before Continue(), which tells the engine that the response can
    // be read.
    body = it->second;
    callback->Continue();
    return true;
  }

 private:
  IMPLEMENT_REFCOUNTING(PageHandler);
};

// Returns itself as the browser process handler; without that the engine would not reach
// OnRenderProcessThreadCreated below.
class BrowserApp : public CefApp, public CefBrowserProcessHandler {
 public:
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
  // Element 0 becomes the render side's extension (see TestRenderHandler).
  void OnRenderProcessThreadCreated(CefRefPtr<CefListValue> extra_info) override {
    // The value is true just while pageScriptRan is still undefined, so it shows that the
    // extension ran first and not merely that it ran.
    extra_info->SetString(0, "window.extensionRan = (typeof window.pageScriptRan === 'undefined');");
  }
  IMPLEMENT_REFCOUNTING(BrowserApp);
};

// Answers "echo:" with success and "fail:" with failure 7; keeps "hold:" pending.
class QueryHandler : public CefMessageRouterBrowserSide::Handler {
 public:
  bool OnQuery(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int64 id, const CefString& request, bool,
               CefRefPtr<Callback> callback) override {
    // The three prefixes are five characters long, hence substr(5): "fail:no" fails with code 7
    // and the text "no". Returning false refuses the query, which the page then sees as failure
    // -1.
    const std::string text = request.ToString();
    if (text.rfind("echo:", 0) == 0) callback->Success(text.substr(5));
    else if (text.rfind("fail:", 0) == 0) callback->Failure(7, text.substr(5));
    else if (text.rfind("hold:", 0) == 0) held.push_back(id);
    else return false;
    return true;
  }
  void OnQueryCanceled(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int64 id) override { canceled.push_back(id); }
  // Tests compare the two lists as a whole: equal lists mean that the held queries were canceled
  // once and in the order they arrived.
  std::vector<int64> held, canceled;
};

// One object takes the browser's callbacks and passes on to the router what it needs: incoming
// messages, the closing of the browser and the loss of its web process. The last two are what
// cancels queries still pending.
class Client : public CefClient, public CefDisplayHandler, public CefLifeSpanHandler, public CefRequestHandler {
 public:
  // Both sides of a router need the same configuration, or the message names and function names
  // would not match.
  Client() : router(CefMessageRouterBrowserSide::Create(tavrin::test::test_router_config())) {
    router->AddHandler(&handler, true);
  }
  // The router holds a plain pointer to the handler member, so it is taken out before that member
  // is destroyed.
  ~Client() override { router->RemoveHandler(&handler); }
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefProcessId source,
                                CefRefPtr<CefProcessMessage> message) override {
    return router->OnProcessMessageReceived(browser, frame, source, message);
  }
  void OnTitleChange(CefRefPtr<CefBrowser>, const CefString& value) override { title = value.ToString(); }
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override {
    // The router goes first: once a test sees closed, the cancellations are already in
    // handler.canceled.
    router->OnBeforeClose(browser);
    closed = true;
  }
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, TerminationStatus) override {
    // Same order as in OnBeforeClose, so terminated also implies that the router has done its
    // canceling.
    router->OnRenderProcessTerminated(browser);
    terminated = true;
  }

  CefRefPtr<CefMessageRouterBrowserSide> router;
  QueryHandler handler;
  std::string title;
  bool closed = false;
  bool terminated = false;
  IMPLEMENT_REFCOUNTING(Client);
};

// Runs engine work between the checks; without it no load, message or close would make progress
// while a test waits.
bool wait_until(const std::function<bool()>& ready) {
  return tavrin::test::wait_until(ready, [] { CefDoMessageLoopWork(); });
}

// The engine is started once for the suite, because CEF cannot be initialized again in the same
// process after a shutdown. Browser and client are made anew by Open in each test.
class EngineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(cef_load_library(TAVRIN_TEST_FRAMEWORK), 1);
    // Static storage keeps the argument strings valid after this function returns.
    static char arg0[] = "platform_renderer_engine_test";
    static char* argv[] = {arg0, nullptr};
    CefMainArgs args(1, argv);
    CefSettings settings;
    settings.no_sandbox = 1;
    ASSERT_TRUE(CefInitialize(args, settings, new BrowserApp(), nullptr));
    // A factory can be registered only once CefInitialize has succeeded, and it has to be there
    // before the first page is opened.
    ASSERT_TRUE(CefRegisterSchemeHandlerFactory("tavrintest", "", new tavrin::test::HandlerFactory<PageHandler>()));
  }
  static void TearDownTestSuite() { CefShutdown(); }

  // Opens a browser on a page running `script`; returns the rest of the title once it starts with
  // "done:", or "timeout".
  std::string Open(const std::string& path, const std::string& script) {
    // The page is stored before the browser is created, since creation already starts the load.
    pages()[path] = tavrin::test::test_page(script);
    client_ = new Client();
    CefWindowInfo window_info;
    window_info.width = 400;
    window_info.height = 300;
    browser_ = CefBrowserHost::CreateBrowserSync(window_info, client_, "tavrintest://test/pages" + path,
                                                 CefBrowserSettings(), nullptr, nullptr);
    // The text differs from the titles the tests expect, so the caller's comparison reports the
    // failure.
    if (!browser_) return "no browser";
    std::string result = "timeout";
    // The return value is not needed: if the wait ends without a matching title, result still says
    // "timeout".
    wait_until([&] {
      if (client_->title.rfind("done:", 0) != 0) return false;
      result = client_->title.substr(5);
      return true;
    });
    return result;
  }

  // Waits for OnBeforeClose before letting go of the references, so that a browser does not reach
  // into the next test. A test that closed its browser itself sets browser_ to null and skips
  // this.
  void TearDown() override {
    if (browser_) {
      browser_->GetHost()->CloseBrowser(true);
      wait_until([&] { return client_->closed; });
    }
    browser_ = nullptr;
    client_ = nullptr;
  }

  CefRefPtr<Client> client_;
  CefRefPtr<CefBrowser> browser_;
};

// Covers three things in one title: the extension ran before the page script, a string keeps its
// UTF-16 units (00e9, then the pair d83d de00), and a native exception arrives with its non-ASCII
// text.
TEST_F(EngineTest, StartDataExtensionAndNativeFunctionsReachThePage) {
  EXPECT_EQ(Open("/native.html", R"JS(
    let thrown = '';
    try { tavrinTest.fail(); } catch (e) { thrown = e.message; }
    document.title = 'done:' + window.extensionRan + ' ' + tavrinTest.units('\u00e9\ud83d\ude00') + ' ' + thrown;
  )JS"),
            "true 00e9 d83d de00 Native failure: \u00fc\U0001F600");
}

// Answers may arrive in any order, so the page waits for three and sorts them; the letters a, b
// and c fix the expected sequence. No handler takes 'other', which gives the -1 failure.
TEST_F(EngineTest, QueriesTravelThroughTheClient) {
  EXPECT_EQ(Open("/queries.html", R"JS(
    const r = [];
    const done = () => { if (r.length === 3) document.title = 'done:' + r.sort().join('|'); };
    zephQuery({ request: 'echo:\u00fc\ud83d\ude00', onSuccess: t => { r.push('a ' + t); done(); } });
    zephQuery({ request: 'fail:no', onFailure: (c, m) => { r.push('b ' + c + ' ' + m); done(); } });
    zephQuery({ request: 'other', onFailure: (c, m) => { r.push('c ' + c + ' ' + m); done(); } });
  )JS"),
            "a \u00fc\U0001F600|b 7 no|c -1 The query has been canceled");
}

TEST_F(EngineTest, ClosingTheBrowserCancelsItsPendingQueries) {
  ASSERT_EQ(Open("/hold.html", "zephQuery({ request: 'hold:1' }); document.title = 'done:sent';"), "sent");
  // The title and the query travel separately, so "sent" does not yet mean that the handler has
  // the query.
  ASSERT_TRUE(wait_until([&] { return client_->handler.held.size() == 1; }));
  browser_->GetHost()->CloseBrowser(true);
  ASSERT_TRUE(wait_until([&] { return client_->closed; }));
  EXPECT_EQ(client_->handler.canceled, client_->handler.held);
  // Already closed, so TearDown must not close it again.
  browser_ = nullptr;
}

TEST_F(EngineTest, AKilledWebProcessCancelsItsPendingQueries) {
  ASSERT_EQ(Open("/kill.html", "zephQuery({ request: 'hold:1' }); document.title = 'done:sent';"), "sent");
  ASSERT_TRUE(wait_until([&] { return client_->handler.held.size() == 1; }));
  // The browser's view is the WebKit view; end its web process as a crash would.
  webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(browser_->GetHost()->GetWindowHandle()));
  ASSERT_TRUE(wait_until([&] { return client_->terminated; }));
  // No further wait is needed, because the router cancels before terminated is set.
  EXPECT_EQ(client_->handler.canceled, client_->handler.held);
}

// The query is sent on pageshow, which fires also when a page is restored from a cache; a query in
// the plain script would not run again then.
TEST_F(EngineTest, APageReachedThroughHistoryGetsAFreshContextWithQueries) {
  pages()["/second.html"] = tavrin::test::test_page("document.title = 'done:second';");
  ASSERT_EQ(Open("/first.html", R"JS(
    addEventListener('pageshow', () => { zephQuery({ request: 'hold:shown' }); document.title = 'done:first'; });
  )JS"),
            "first");
  ASSERT_TRUE(wait_until([&] { return client_->handler.held.size() == 1; }));
  // Loads in the same browser, as Open would create a new one without a history to go back to.
  browser_->GetMainFrame()->LoadURL("tavrintest://test/pages/second.html");
  ASSERT_TRUE(wait_until([&] { return client_->title == "done:second"; }));
  ASSERT_TRUE(browser_->CanGoBack());
  browser_->GoBack();
  // A page restored as it was would have no working zephQuery: its query would never arrive.
  EXPECT_TRUE(wait_until([&] { return client_->handler.held.size() == 2; }));
}

}  // namespace
