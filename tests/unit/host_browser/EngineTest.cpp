// The handlers inside the real engine under Xvfb: a "client" page with its style sheet, image and
// script (and a pipe that is no script) served from the working directory into a window of the
// window layer whose title follows the page, and the life-span handler's close sequences with the
// engine's UI thread and loop.
#include <gtest/gtest.h>

#include <glib.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Doubles.h"
#include "EngineFixture.h"
#include "Loopback.h"
#include "StdoutCapture.h"
#include "UrlRecorder.h"
#include "appkit/AppKit.h"
#include "browser/Browser.h"
#include "browser/BrowserAction.h"
#include "browser/BrowserSession.h"
#include "browser/zcef/App.h"
#include "browser/zcef/BrowserProcessHandler.h"
#include "browser/zcef/Client.h"
#include "browser/zcef/DisplayHandler.h"
#include "browser/zcef/LifeSpanHandler.h"
#include "browser/zcef/scheme/ClientSchemeHandler.h"
#include "browser/zcef/scheme/ClientSchemeHandlerFactory.h"
#include "include/cef_scheme.h"

namespace host_browser_test {
namespace {

namespace fs = std::filesystem;
using platform_cef_test::run_until;

// GoogleTest runs SetUp once before the first test and TearDown once after the last, so all tests
// here share a single engine. Each test has to close its real browsers and clear its scheme
// factories, or they would carry over into the next one.
class Environment : public ::testing::Environment {
public:
    void SetUp() override { platform_cef_test::start_engine(); }
    void TearDown() override { platform_cef_test::stop_engine(); }
};
// The initializer runs while the program loads, which registers the environment before the tests
// are run. GoogleTest takes ownership of the object, so it is not deleted here.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new Environment());

/// True when CefRunMessageLoop returns by itself, that is when a quit is pending (bounded: a
/// watchdog ends the loop after 30 s and the answer is false).
bool quit_was_asked() {
    // Tells the two ways the loop can end apart: it stays false when the code under test asked to
    // quit and turns true when the timer below had to.
    std::atomic<bool> watchdog{false};
    guint timer = g_timeout_add_seconds(30, [](gpointer flag) -> gboolean {
        static_cast<std::atomic<bool>*>(flag)->store(true);
        CefQuitMessageLoop();
        return G_SOURCE_REMOVE;
    }, &watchdog);
    CefRunMessageLoop();
    // A timer that fired has already removed itself through G_SOURCE_REMOVE, so its id is no
    // longer valid. One that did not fire must go now: it would otherwise write through a pointer
    // to a dead local and quit some later loop.
    if (!watchdog) g_source_remove(timer);
    return !watchdog;
}

/// A working directory of its own with `files` (path below it to content), served through the
/// program's "client" scheme while the object lives.
class ServedDirectory {
public:
    explicit ServedDirectory(const std::map<std::string, std::string>& files) {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/tavrin-host-engine-XXXXXX";
        if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
        work = name;
        for (const auto& file : files) {
            // For "resources/pages/test.html" this makes resources/pages first, as opening a
            // stream does not create directories.
            fs::create_directories((work / file.first).parent_path());
            // The temporary stream is destroyed at the end of the statement, which flushes and
            // closes the file before anything can request it.
            std::ofstream(work / file.first, std::ios::binary) << file.second;
        }
        // Taken before the move, so that the destructor can go back. The process has one working
        // directory, so two of these objects must not overlap in time unless they are nested.
        saved = fs::current_path();
        fs::current_path(work);
        // Registered last, when the files are in place and the working directory is the served
        // one. The result is kept in a member because GoogleTest's ASSERT macros cannot be used in
        // a constructor; each test checks it instead.
        registered = CefRegisterSchemeHandlerFactory(zeph::browser::zcef::scheme::ClientSchemeHandler::scheme, "",
                                                     new zeph::browser::zcef::scheme::ClientSchemeHandlerFactory());
    }
    ~ServedDirectory() {
        // Drops every registered factory, not just this object's. It comes first so that new
        // requests are no longer answered from a directory about to vanish.
        CefClearSchemeHandlerFactories();
        fs::current_path(saved);
        std::error_code ignored;
        // The error_code overload reports trouble without throwing, which matters in a destructor;
        // a directory that cannot be removed does not fail the test.
        fs::remove_all(work, ignored);
    }

    bool registered = false;

private:
    fs::path work, saved;
};

// The page proves its own loading: once everything is in, its script writes one word or value per
// resource into the title, and the display handler carries that title to the window, where the
// test reads it.
TEST(HostEngineTest, ClientPageWithStyleImageAndScriptRetitlesItsWindow) {
    ServedDirectory served({
        {"resources/pages/test.html",
               "<html><head><title>loading</title><link rel=stylesheet href='../style/page.css'>"
               "<script src='../scripts/page.js'></script><script src='../scripts/pipe.js'></script></head><body>"
               "<img id=pic src='../images/dot.svg'>"
               "<script>window.onload = function() {"
               " var pic = document.getElementById('pic');"
               " document.title = [getComputedStyle(document.body).color, pic.naturalWidth > 0 ? 'image' : 'no image',"
               "   window.scriptRan ? 'script' : 'no script'].join('|'); };</script></body></html>"},
        {"resources/style/page.css", "body { color: rgb(1, 2, 3); }"},
        {"resources/scripts/page.js", "window.scriptRan = true;"},
        {"resources/images/dot.svg",
         "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><rect width='4' height='4'/></svg>"},
    });
    ASSERT_TRUE(served.registered);
    // A pipe among the scripts is refused at once: no writer is waited for on the IO thread, so
    // the page still loads and the engine still stops.
    ASSERT_EQ(mkfifo("resources/scripts/pipe.js", 0600), 0);
    auto session = std::make_shared<zeph::browser::BrowserSession>();
    CefRefPtr<zeph::browser::zcef::Client> client = new zeph::browser::zcef::Client(session, false);
    auto window = std::make_shared<NSWindow>(NSSize{640, 480});
    window->setTitle("ZEPH");
    window->orderFront(nullptr);
    CefWindowInfo info;
    // The browser's view is placed inside the window's content view, which is how a title change
    // can be traced from the browser to this window. The size matches the window's 640 by 480.
    info.SetAsChild(window->contentView()->handle(), 0, 0, 640, 480);
    // The synchronous call has the browser made and listed by the time it returns, so the count of
    // 1 below is checked without running the loop.
    CefRefPtr<CefBrowser> browser = CefBrowserHost::CreateBrowserSync(
        info, client, "client:///resources/pages/test.html", platform_cef_test::browser_settings(), nullptr, nullptr);
    ASSERT_TRUE(browser);
    EXPECT_EQ(client->get_life_span_handler()->get_browser_list()->browsers().size(), 1u);

    // The first part is the body colour from page.css, the second follows from the SVG's width of
    // 4 being above 0, the third from the flag set by page.js. A resource that failed to load
    // would change its own part and so name itself in the failure text.
    const std::string expected = "rgb(1, 2, 3)|image|script";
    EXPECT_TRUE(run_until([&] { return window->title() == expected; }, 60)) << window->title();

    // The last browser closes: the closing flag is set, the list empties and the loop is asked to quit.
    browser->GetHost()->CloseBrowser(false);
    // Checked before the loop runs again, so the flag has to be set within the CloseBrowser call.
    // The list empties later, from work the loop does, hence the wait on the next line.
    EXPECT_TRUE(client->get_life_span_handler()->is_closing());
    EXPECT_TRUE(run_until([&] { return client->get_life_span_handler()->get_browser_list()->browsers().empty(); }, 30));
    EXPECT_TRUE(quit_was_asked());
}

/// An action that counts its calls and is done after the first.
class CountingAction : public zeph::browser::action::Callback {
public:
    // The comma operator raises the counter, discards that result and returns 0, whatever the
    // count has reached.
    int call(CefRefPtr<CefBrowser>) override { return ++calls, 0; }
    int calls = 0;
};

// One page opens two more windows, giving three browsers on one client. The test then follows the
// deferred action from its pairing at creation to its single call, and closes all three from a
// foreign thread.
TEST(HostEngineTest, PagePopupsBecomeListedBrowsersAndCloseAllEndsThem) {
    ServedDirectory served({
        {"resources/pages/opener.html",
         "<html><body><script>"
         "window.open('client:///resources/pages/popup.html', 'p', 'width=300,height=200');"
         "window.open('client:///resources/pages/popup.html');</script></body></html>"},
        {"resources/pages/popup.html", "<html><head><title>popup</title></head></html>"},
    });
    ASSERT_TRUE(served.registered);

    auto session = std::make_shared<zeph::browser::BrowserSession>();
    CefRefPtr<zeph::browser::zcef::Client> client = new zeph::browser::zcef::Client(session, false);
    CefRefPtr<zeph::browser::zcef::LifeSpanHandler> life_span = client->get_life_span_handler();
    platform_cef_test::TestWindow window;
    CefWindowInfo info;
    info.SetAsChild(window.box, 0, 0, 640, 480);
    auto paired = std::make_shared<CountingAction>();
    // Must come before the browser is created, since the pairing takes place during creation. The
    // registry is shared by the whole process, so an action left waiting would be picked up by a
    // main browser of a later test.
    zeph::browser::BrowserAction::instance()->get_registry()->deffer_callback_after_created(
        zeph::browser::action::BEFORE_CLOSE, paired);
    // Started before the browser exists, because the popup and proxy lines looked for below are
    // written during creation and page loading.
    lib_test::StdoutCapture capture;
    // This address has two slashes after the scheme where the first test has three; both forms are
    // expected to reach the same directory.
    CefRefPtr<CefBrowser> main = CefBrowserHost::CreateBrowserSync(
        info, client, "client://resources/pages/opener.html", platform_cef_test::browser_settings(), nullptr, nullptr);
    ASSERT_TRUE(main);
    // A reference to the handler's own list, so the conditions below see browsers come and go.
    // life_span keeps the handler alive while it is in use.
    auto& browsers = life_span->get_browser_list()->browsers();
    // window.open makes browsers of their own, a popup and a new window.
    ASSERT_TRUE(run_until([&] { return browsers.size() == 3; }, 60));
    // New browsers are added at the end, so the front is the main one and the back is one the page
    // opened.
    EXPECT_FALSE(browsers.front()->IsPopup());
    EXPECT_TRUE(browsers.back()->IsPopup());
    // Only the main browser takes the deferred action; its before-close action runs as it closes.
    EXPECT_TRUE(paired->get_deffer_browser() && paired->get_deffer_browser()->IsSame(main));
    // As when the client connection is lost: asked from another thread, done on the UI thread.
    std::thread lost([&] { life_span->close_all_browsers(false); });
    // The join shows merely that the request has been made. The closing itself needs this thread,
    // which does the work inside run_until.
    lost.join();
    EXPECT_TRUE(run_until([&] { return browsers.empty(); }, 60));
    EXPECT_TRUE(quit_was_asked());
    // Three browsers closed but the count is 1, as the action belonged to the main browser alone.
    EXPECT_EQ(paired->calls, 1);
    const std::string log = capture.stop();
    EXPECT_NE(log.find("OnBeforePopup called 5"), std::string::npos);
    EXPECT_EQ(log.find("Can not set proxy"), std::string::npos) << "every browser gets proxy detection";
    EXPECT_NE(log.find("OnBeforePopup called 6"), std::string::npos);
}

TEST(HostEngineTest, NewTabLinksGoToTheDesktopsBrowserAndMakeNoBrowser) {
    ASSERT_TRUE(UrlRecorder::available()) << "needs scripts/with-display.sh";
    // Set up before the page is loaded, because the page's script clicks the link by itself as
    // soon as it runs.
    UrlRecorder recorder({"http"});
    // The map type is spelled out because, with a single entry, the nested braces could also be
    // read as an argument for the class's copy constructor.
    ServedDirectory served(std::map<std::string, std::string>{
        {"resources/pages/links.html",
         "<html><body><a id=tab href='http://example.invalid/tab' target=_blank>tab</a><script>"
         "document.getElementById('tab').click();</script></body></html>"},
    });
    ASSERT_TRUE(served.registered);
    auto session = std::make_shared<zeph::browser::BrowserSession>();
    CefRefPtr<zeph::browser::zcef::Client> client = new zeph::browser::zcef::Client(session, false);
    platform_cef_test::TestWindow window;
    CefWindowInfo info;
    info.SetAsChild(window.box, 0, 0, 640, 480);
    CefRefPtr<CefBrowser> main = CefBrowserHost::CreateBrowserSync(
        info, client, "client://resources/pages/links.html", platform_cef_test::browser_settings(), nullptr, nullptr);
    ASSERT_TRUE(main);
    // The desktop's handler is started on the UI thread, so the loop runs while the file is awaited.
    std::string opened;
    // The condition assigns as it tests, so opened still holds the text that ended the wait, or
    // stays empty after a time-out.
    EXPECT_TRUE(run_until([&] { return !(opened = recorder.read()).empty(); }, 60));
    EXPECT_EQ(opened, "http://example.invalid/tab\n");
    // The count is still 1: the link was passed on and did not become a browser in the list.
    EXPECT_EQ(client->get_life_span_handler()->get_browser_list()->browsers().size(), 1u);
    main->GetHost()->CloseBrowser(false);
    EXPECT_TRUE(run_until([&] { return client->get_life_span_handler()->get_browser_list()->browsers().empty(); }, 30));
    EXPECT_TRUE(quit_was_asked());
}

// The host's link is lost while the engine starts: the request to close every browser comes from
// another thread before the engine's context has made the Client and the main browser. It is kept,
// and the main browser closes as soon as it has been made, which ends the message loop.
TEST(HostEngineTest, ACloseBeforeTheMainBrowserExistsClosesItOnceMade) {
    auto session = std::make_shared<zeph::browser::BrowserSession>();
    // A built-in blank page, so this test needs no served directory.
    session->config.url = "about:blank";
    session->config.width = 400;
    session->config.height = 300;
    auto browser = std::make_shared<zeph::browser::Browser>(session);
    CefRefPtr<zeph::browser::zcef::BrowserProcessHandler> process = browser->get_app()->get_browser_process_handler();
    lib_test::StdoutCapture capture;
    std::thread lost([&] { browser->close_all_browsers(false); });
    lost.join();
    // Confirms the order the test depends on: the close request was made and finished while there
    // was no client to carry it out.
    ASSERT_FALSE(process->get_client());

    // The shared engine was already started by the Environment, so the test calls this itself, on
    // the UI thread, for the handler belonging to its own Browser object.
    process->OnContextInitialized();
    ASSERT_FALSE(process->main_browser_failed());
    CefRefPtr<zeph::browser::zcef::LifeSpanHandler> life_span = browser->get_life_span_handler();
    ASSERT_TRUE(life_span);
    EXPECT_TRUE(life_span->is_closing()) << "the kept close was carried out at once";
    EXPECT_TRUE(run_until([&] { return life_span->get_browser_list()->browsers().empty(); }, 30));
    EXPECT_TRUE(quit_was_asked());
    const std::string log = capture.stop();
    // This line comes from the early request that could not be carried out; the next one checked
    // comes from OnContextInitialized acting on it. Finding both shows that the request was kept
    // and not simply repeated.
    EXPECT_NE(log.find("close_all_browsers: Cannot close browser. BrowserProcessHandler not initialized"),
              std::string::npos);
    EXPECT_NE(log.find("OnContextInitialized: Closing the new browsers"), std::string::npos) << log;
    browser->release_client();
    // No ServedDirectory is here to do this on leaving, and a factory left registered would stay
    // in the shared engine for the tests that follow.
    CefClearSchemeHandlerFactories();
}

TEST(HostEngineTest, ClientOwnsItsHandlersAndTheRemoteCallbackRoute) {
    auto session = std::make_shared<zeph::browser::BrowserSession>();
    CefRefPtr<zeph::browser::zcef::Client> client = new zeph::browser::zcef::Client(session, false);
    ASSERT_TRUE(client->get_router());
    ASSERT_TRUE(client->get_routes());
    EXPECT_TRUE(client->get_routes()->get("remote_callback"));
    EXPECT_FALSE(client->get_routes()->get("proxy_callback")) << "added by the first proxy challenge";
    // Going round twice checks that later calls still return a handler. That it is the same object
    // is checked by comparing raw pointers, for the life-span handler here and for the load and
    // request handlers below.
    for (int round = 0; round < 2; ++round) {
        // The same handlers on every call, from any thread.
        EXPECT_EQ(client->GetLifeSpanHandler().get(), client->get_life_span_handler().get());
        EXPECT_TRUE(client->GetLoadHandler());
        EXPECT_TRUE(client->GetDisplayHandler());
        EXPECT_TRUE(client->GetContextMenuHandler());
        EXPECT_TRUE(client->GetRequestHandler());
    }
    EXPECT_EQ(client->GetLoadHandler().get(), client->GetLoadHandler().get());
    std::thread other([&] { EXPECT_EQ(client->GetRequestHandler().get(), client->GetRequestHandler().get()); });
    other.join();
}

TEST(HostEngineTest, TitlesOfAnyShapeRetitleTheBrowsersWindow) {
    auto window = std::make_shared<NSWindow>(NSSize{320, 200});
    // A plain label plays the browser's view. It has to be inside the window's content view, since
    // the title handler starts from the host's window handle to find the window to rename.
    GtkWidget* view = gtk_label_new("");
    gtk_container_add(GTK_CONTAINER(window->contentView()->handle()), view);
    CefRefPtr<FakeBrowser> browser = new FakeBrowser(1);
    browser->host->window_handle = view;
    CefRefPtr<zeph::browser::zcef::DisplayHandler> handler = new zeph::browser::zcef::DisplayHandler(false);
    // 0xD800 is the first half of a surrogate pair with no second half, which is not valid UTF-16.
    // Conversion turns it into U+FFFD, so the title becomes the bytes 61 EF BF BD 62. The final 0
    // ends the string.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    const std::string huge(1 << 20, 't');
    struct Case {
        CefString title;
        std::string expected;
    };
    // The second case holds characters of two, three and four UTF-8 bytes, the last needing a
    // surrogate pair in UTF-16. In the third, the literal is split before "b" because b is a hex
    // digit and would be read as part of \xBD. The empty title comes after the huge one to show
    // that it replaces the old text.
    const std::vector<Case> cases = {
        {CefString("first"), "first"},
        {CefString("\xC3\xA4 \xE2\x82\xAC \xF0\x9F\x98\x80"), "\xC3\xA4 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {CefString(lone), "a\xEF\xBF\xBD" "b"},
        {CefString(huge), huge},
        {CefString(""), ""},
    };
    for (const Case& c : cases) {
        handler->OnTitleChange(browser, c.title);
        // Compared through EXPECT_TRUE with a 40-byte excerpt, because EXPECT_EQ would print both
        // strings, over a million characters each in the huge case.
        EXPECT_TRUE(window->title() == c.expected) << window->title().substr(0, 40);
    }
}

/// The life-span handler with stand-in browsers over a real loopback session connection.
class LifeSpanSequence : public ::testing::Test {
protected:
    LifeSpanSequence() : session(std::make_shared<zeph::browser::BrowserSession>()), router(new FakeRouter()) {
        // Gives the session a live link, so that is_valid() is true at the start and a test can
        // see the handler end it.
        session->connection = zeph::protocol::connection::ServerConnection(link.near);
        handler = new zeph::browser::zcef::LifeSpanHandler(router, session);
    }

    // Declared first, so it exists before the constructor body uses link.near and is destroyed
    // after the handler and the session that use the connection.
    ftest::Loopback link;
    std::shared_ptr<zeph::browser::BrowserSession> session;
    // Kept as the concrete type so that tests can read its records; the handler is given the same
    // object.
    CefRefPtr<FakeRouter> router;
    CefRefPtr<zeph::browser::zcef::LifeSpanHandler> handler;
};

// Serves for its pairing alone: the test looks at which browser it was given and removes it
// without closing that browser.
class Deferred : public zeph::browser::action::Callback {
public:
    int call(CefRefPtr<CefBrowser>) override { return 0; }
};

// The popup is created first on purpose: the action must pass it by and still be waiting when the
// main browser arrives.
TEST_F(LifeSpanSequence, CreationPairsOnlyMainBrowsersAndAsksEveryOneForProxyDetection) {
    auto registry = zeph::browser::BrowserAction::instance()->get_registry();
    auto deferred = std::make_shared<Deferred>();
    registry->deffer_callback_after_created(zeph::browser::action::BEFORE_CLOSE, deferred);
    CefRefPtr<FakeBrowser> popup = new FakeBrowser(71, true);
    CefRefPtr<FakeBrowser> main = new FakeBrowser(72);
    handler->OnAfterCreated(popup);
    EXPECT_EQ(deferred->get_deffer_browser(), nullptr) << "a popup takes no deferred action";
    handler->OnAfterCreated(main);
    EXPECT_EQ(deferred->get_deffer_browser().get(), main.get());
    EXPECT_EQ(registry->get_callback_for(zeph::browser::action::BEFORE_CLOSE, 72), deferred);
    EXPECT_EQ(handler->get_browser_list()->browsers().size(), 2u);
    for (CefRefPtr<FakeBrowser> browser : {popup, main}) {
        // Comparing the whole vector shows that the preference was set exactly once per browser,
        // as well as its name.
        EXPECT_EQ(browser->host->context->names, (std::vector<std::string>{"proxy"}));
        EXPECT_EQ(browser->host->context->modes, (std::vector<std::string>{"auto-detect"}));
    }
    // The registry outlives the test, so the entry for browser 72 is taken out by hand; nothing
    // here closes the browser.
    registry->delete_callback(zeph::browser::action::BrowserId(72));
}

TEST_F(LifeSpanSequence, RefusedProxyPreferenceIsOneErrorLineWithTheWholeText) {
    CefRefPtr<FakeBrowser> browser = new FakeBrowser(81);
    // The text includes a two-byte UTF-8 character, so the log check also shows that the message
    // survives conversion to the engine's string type and back.
    browser->host->context->refusal = "mode \xC3\xA4 is not supported here";
    lib_test::StdoutCapture capture;
    handler->enable_proxy_for(browser);
    const std::string log = capture.stop();
    EXPECT_NE(log.find("enable_proxy_for: Can not set proxy. mode \xC3\xA4 is not supported here"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("Proxy autodetect enabled"), std::string::npos);
}

TEST_F(LifeSpanSequence, MainThenPopupClosingEndsTheLinkAndTheLoopOnlyAtTheLast) {
    CefRefPtr<FakeBrowser> main = new FakeBrowser(91);
    CefRefPtr<FakeBrowser> popup = new FakeBrowser(92, true);
    handler->OnAfterCreated(main);
    handler->OnAfterCreated(popup);

    // False tells the engine to go on with its normal closing. DoClose judges by the length of the
    // list, which is 2 here, so the link is kept.
    EXPECT_FALSE(handler->DoClose(main));
    EXPECT_TRUE(session->connection.is_valid()) << "two browsers listed: the link stays";
    // This is the step that shortens the list. Without it the next DoClose would still count two
    // browsers and would not treat the popup as the last.
    handler->OnBeforeClose(main);
    EXPECT_EQ(handler->get_browser_list()->browsers().size(), 1u);

    EXPECT_FALSE(handler->DoClose(popup));
    // With one browser listed, DoClose has ended the link and set the closing flag, before
    // OnBeforeClose empties the list and asks the loop to quit.
    EXPECT_FALSE(session->connection.is_valid());
    EXPECT_TRUE(handler->is_closing());
    handler->OnBeforeClose(popup);
    EXPECT_TRUE(handler->get_browser_list()->browsers().empty());
    EXPECT_EQ(router->before_close, (std::vector<int>{91, 92}));
    EXPECT_TRUE(quit_was_asked());

    // A second OnBeforeClose removes nothing and, with the list empty, asks to quit again.
    handler->OnBeforeClose(popup);
    EXPECT_TRUE(quit_was_asked());
}

TEST_F(LifeSpanSequence, CloseAllOnTheUiThreadAsksEveryBrowserInOrder) {
    lib_test::StdoutCapture empty;
    // With no browsers listed, the opening log line is written but no line for a single browser
    // follows.
    handler->close_all_browsers(false);
    const std::string log = empty.stop();
    EXPECT_NE(log.find("close_all_browsers: Closing all browsers"), std::string::npos);
    EXPECT_EQ(log.find("Closing browser"), std::string::npos);

    CefRefPtr<FakeBrowser> first = new FakeBrowser(101);
    CefRefPtr<FakeBrowser> second = new FakeBrowser(102);
    // Put straight into the list, bypassing OnAfterCreated, so neither proxy setup nor action
    // pairing takes part.
    handler->get_browser_list()->browsers().push_back(first);
    handler->get_browser_list()->browsers().push_back(second);
    handler->close_all_browsers(false);
    EXPECT_EQ(first->host->closes, (std::vector<bool>{false}));
    EXPECT_EQ(second->host->closes, (std::vector<bool>{false}));
}

TEST_F(LifeSpanSequence, CloseAllFromAnotherThreadIsDoneOnTheUiThread) {
    CefRefPtr<FakeBrowser> browser = new FakeBrowser(111);
    handler->get_browser_list()->browsers().push_back(browser);
    std::thread other([&] { handler->close_all_browsers(false); });
    // This thread is the UI thread and does not run the loop while it waits here, so the posted
    // work cannot have started when the next line looks at closes.
    other.join();
    EXPECT_TRUE(browser->host->closes.empty()) << "nothing is closed off the UI thread";
    // Running the loop lets the posted request through. It also runs on this thread, so reading
    // closes needs no lock.
    EXPECT_TRUE(run_until([&] { return !browser->host->closes.empty(); }, 30));
    EXPECT_EQ(browser->host->closes, (std::vector<bool>{false}));
}

}  // namespace
}  // namespace host_browser_test
