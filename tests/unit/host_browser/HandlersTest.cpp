// The context-menu, request and display handlers and the life-span handler's popup and close
// decisions, called directly with stand-ins of the engine's objects.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Doubles.h"
#include "Loopback.h"
#include "browser/BrowserAction.h"
#include "browser/BrowserSession.h"
#include "browser/zcef/ContextMenuHandler.h"
#include "browser/zcef/DisplayHandler.h"
#include "browser/zcef/LifeSpanHandler.h"
#include "browser/zcef/LoadHandler.h"
#include "browser/zcef/RequestHandler.h"

namespace host_browser_test {
namespace {

using zeph::browser::zcef::LifeSpanHandler;

// Each handler is built on the spot and driven by plain method calls, and results are read from
// return values, output arguments and what the fakes recorded, such as the ids in FakeRouter. The
// life-span tests share a fixture whose session holds one end of a loopback link, because DoClose
// acts on that connection. They fill the browser list by hand through get_browser_list(), and its
// length decides whether a close is the last one. The numbers given to FakeBrowser are the
// identifiers by which router records and registered callbacks are matched.
TEST(ContextMenuHandlerTest, MenuIsAlwaysEmpty) {
    CefRefPtr<zeph::browser::zcef::ContextMenuHandler> handler = new zeph::browser::zcef::ContextMenuHandler();
    CefRefPtr<FakeMenuModel> model = new FakeMenuModel();
    // Without this check a model that starts out empty would let the test pass even if the handler
    // cleared nothing.
    ASSERT_EQ(model->GetCount(), 2u);
    handler->OnBeforeContextMenu(new FakeBrowser(1), new FakeFrame(), nullptr, model);
    EXPECT_EQ(model->GetCount(), 0u);
    // A null model has to be tolerated; returning from the call is the whole test.
    handler->OnBeforeContextMenu(nullptr, nullptr, nullptr, nullptr);
}

TEST(RequestHandlerTest, NavigationProceedsAndEveryResourceGetsAFreshDefaultHandler) {
    CefRefPtr<FakeRouter> router = new FakeRouter();
    CefRefPtr<zeph::browser::zcef::RequestHandler> handler =
        new zeph::browser::zcef::RequestHandler(router, std::make_shared<zeph::browser::v8::Router>());
    // This test attaches a session and the next one does not, so OnRenderProcessTerminated is run
    // in both states.
    handler->set_session(std::make_shared<zeph::browser::BrowserSession>());
    CefRefPtr<FakeRequest> request = new FakeRequest("client:///resources/pages/proxy.html", RT_MAIN_FRAME);
    // False lets the navigation go on, true would cancel it. The gesture and redirect flags are
    // swapped between the two calls.
    EXPECT_FALSE(handler->OnBeforeBrowse(new FakeBrowser(1), new FakeFrame(), request, true, false));
    EXPECT_FALSE(handler->OnBeforeBrowse(nullptr, nullptr, nullptr, false, true));
    EXPECT_EQ(router->browses, 0) << "the router is not told of navigations";

    // The flag goes in by reference. Starting it once as true and once as false shows that the
    // handler leaves it alone; with one start value, a handler that writes that same value would
    // go unnoticed.
    bool disable = true;
    CefRefPtr<CefResourceRequestHandler> first =
        handler->GetResourceRequestHandler(nullptr, nullptr, request, true, false, "", disable);
    bool keep = false;
    CefRefPtr<CefResourceRequestHandler> second =
        handler->GetResourceRequestHandler(nullptr, nullptr, request, false, false, "", keep);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    // Both references are still held here, so two different addresses do mean two objects and not
    // one address used again.
    EXPECT_NE(first.get(), second.get());
    EXPECT_TRUE(disable);
    EXPECT_FALSE(keep);
    EXPECT_EQ(first->GetResourceHandler(nullptr, nullptr, request), nullptr) << "default handling";

    handler->OnRenderProcessTerminated(new FakeBrowser(4), TS_PROCESS_CRASHED);
    // Comparing the whole vector also shows that the router was told exactly once.
    EXPECT_EQ(router->terminated, (std::vector<int>{4}));
}

// However the page's process ended, its main frame shows the error page; only the error page's own
// process ending leaves the frame as it is, so that a crashing error page is not loaded again and again.
TEST(RequestHandlerTest, AnEndedRenderProcessLeavesTheErrorPageInItsPlace) {
    using zeph::browser::zcef::LoadHandler;
    CefRefPtr<FakeRouter> router = new FakeRouter();
    CefRefPtr<zeph::browser::zcef::RequestHandler> handler =
        new zeph::browser::zcef::RequestHandler(router, std::make_shared<zeph::browser::v8::Router>());
    struct Case {
        std::string url;
        cef_termination_status_t status;
        // URLs the main frame must have been asked to load, in order; empty means the frame is
        // left alone.
        std::vector<std::string> loaded;
    };
    // The last row has the same status as the first and differs only in its URL, so it is the
    // frame's address that decides, not the way the process ended.
    const std::vector<Case> cases = {
        {"client:///e2e/ready.html", TS_PROCESS_CRASHED, {LoadHandler::error_page}},
        {"https://example.invalid/", TS_PROCESS_WAS_KILLED, {LoadHandler::error_page}},
        {"", TS_PROCESS_OOM, {LoadHandler::error_page}},
        {"about:blank", TS_ABNORMAL_TERMINATION, {LoadHandler::error_page}},
        {LoadHandler::error_page, TS_PROCESS_CRASHED, {}},
    };
    // The increment comes before use, so the cases get 11 to 15. With a new id each time, an entry
    // left by the previous case cannot satisfy the check on back().
    int id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        CefRefPtr<FakeBrowser> browser = new FakeBrowser(++id);
        browser->main_frame = new FakeFrame();
        browser->main_frame->url = c.url;
        handler->OnRenderProcessTerminated(browser, c.status);
        EXPECT_EQ(browser->main_frame->loaded, c.loaded);
        EXPECT_EQ(router->terminated.back(), id) << "the router is told first in every case";
    }
}

// Neither call yields a result to compare, so returning from both is what is tested.
TEST(DisplayHandlerTest, BrowserWithoutAWindowKeepsGoing) {
    CefRefPtr<zeph::browser::zcef::DisplayHandler> handler = new zeph::browser::zcef::DisplayHandler(false);
    // A popup's view lives in a window the engine made itself: no window of ours, no title to set.
    handler->OnTitleChange(new FakeBrowser(1, true), "popup title");
    handler->OnTitleChange(nullptr, "");
}

/// A life-span handler over a real loopback session connection and a recording router.
class LifeSpanDecisions : public ::testing::Test {
protected:
    LifeSpanDecisions() : session(std::make_shared<zeph::browser::BrowserSession>()), router(new FakeRouter()) {
        // The handler gets a session that is already connected, so is_valid() is true at the start
        // and a later false can only come from the call under test.
        session->connection = zeph::protocol::connection::ServerConnection(link.near);
        handler = new LifeSpanHandler(router, session);
    }

    // Returns OnBeforePopup's answer: true cancels the popup, false lets the engine create the
    // browser. Whatever the handler writes to the window info, client or settings is dropped.
    bool popup(int disposition, const CefString& url) {
        CefWindowInfo info;
        CefRefPtr<CefClient> client;
        CefBrowserSettings settings;
        CefRefPtr<CefDictionaryValue> extra;
        bool no_js = false;
        return handler->OnBeforePopup(new FakeBrowser(1), new FakeFrame(), url, "", static_cast<cef_window_open_disposition_t>(disposition),
                                      true, CefPopupFeatures(), info, client, settings, extra, &no_js);
    }

    // Declared first, so it exists before the constructor takes its near end and is destroyed
    // after the handler and the session.
    ftest::Loopback link;
    std::shared_ptr<zeph::browser::BrowserSession> session;
    CefRefPtr<FakeRouter> router;
    CefRefPtr<LifeSpanHandler> handler;
};

TEST_F(LifeSpanDecisions, OnlyPopupsAndNewWindowsBecomeBrowsers) {
    struct Case {
        int disposition;
        bool cancelled;
    };
    const Case cases[] = {{WOD_NEW_POPUP, false},          {WOD_NEW_WINDOW, false},
                          {WOD_CURRENT_TAB, true},         {WOD_NEW_FOREGROUND_TAB, true},
                          {WOD_NEW_BACKGROUND_TAB, true},  {WOD_SAVE_TO_DISK, true},
                          {WOD_UNKNOWN, true}};
    for (const Case& c : cases) {
        // A scheme that is never handed to the desktop, so nothing is launched.
        EXPECT_EQ(popup(c.disposition, "about:blank"), c.cancelled) << c.disposition;
    }
}

TEST_F(LifeSpanDecisions, LinksFromPagesOfAnyShapeAreCancelledWithoutCrashing) {
    // UTF-16 ended by 0: the pair D83D DE00 is the single character U+1F600, which does not fit in
    // one unit.
    const char16_t astral[] = {u'x', 0xD83D, 0xDE00, 0};
    // A low surrogate without a high one before it is not valid UTF-16, and it stands where the
    // scheme would be.
    const char16_t lone[] = {0xDC00, u':', 0};
    for (const CefString& url : {CefString(""), CefString("not a url"), CefString("file:///etc/passwd"),
                                 CefString("\xC3\xA4:x"), CefString(astral), CefString(lone),
                                 CefString("ftp:" + std::string(1 << 20, 'x'))}) {
        EXPECT_TRUE(popup(WOD_NEW_FOREGROUND_TAB, url));
    }
}

TEST_F(LifeSpanDecisions, OnlyTheLastBrowserClosesTheSessionConnection) {
    CefRefPtr<FakeBrowser> main = new FakeBrowser(51);
    CefRefPtr<FakeBrowser> popup_browser = new FakeBrowser(52, true);
    handler->get_browser_list()->browsers().push_back(main);
    handler->get_browser_list()->browsers().push_back(popup_browser);
    // Two browsers are listed, so the connection stays open. False lets the engine go on with the
    // close.
    EXPECT_FALSE(handler->DoClose(main));
    EXPECT_TRUE(session->connection.is_valid());
    EXPECT_FALSE(handler->is_closing());
    // DoClose leaves the list as it is, so the entry is removed by hand. That makes the popup the
    // last browser, and a popup counts like any other.
    handler->get_browser_list()->browsers().pop_front();
    EXPECT_FALSE(handler->DoClose(popup_browser));
    EXPECT_FALSE(session->connection.is_valid());
    EXPECT_TRUE(handler->is_closing());
}

TEST_F(LifeSpanDecisions, BeforeCloseRunsTheActionAndUnlistsOnlyThatBrowser) {
    class CountingAction : public zeph::browser::action::Callback {
    public:
        int call(CefRefPtr<CefBrowser>) override { return ++calls, 1; }
        int calls = 0;
    };
    CefRefPtr<FakeBrowser> first = new FakeBrowser(61);
    CefRefPtr<FakeBrowser> second = new FakeBrowser(62);
    auto registry = zeph::browser::BrowserAction::instance()->get_registry();
    auto before_close = std::make_shared<CountingAction>();
    registry->register_callback(zeph::browser::action::BEFORE_CLOSE, first, before_close);
    // A callback under another action type shows that closing drops everything registered for the
    // browser, not just what ran.
    registry->register_callback(static_cast<zeph::browser::action::ActionType>(2), first,
                                std::make_shared<CountingAction>());
    handler->get_browser_list()->browsers().push_back(first);
    handler->get_browser_list()->browsers().push_back(second);

    // A browser that was never listed removes nothing (one still remains, so the loop goes on).
    handler->OnBeforeClose(new FakeBrowser(99));
    EXPECT_EQ(handler->get_browser_list()->browsers().size(), 2u);

    // A new object with the same id: callbacks and list entries must be found by identifier, not
    // by pointer.
    handler->OnBeforeClose(new FakeBrowser(61));  // another reference to the first browser
    EXPECT_EQ(before_close->calls, 1);
    EXPECT_EQ(registry->get_callback_for(zeph::browser::action::BEFORE_CLOSE, 61), nullptr);
    // Zero shows that nothing was left to delete for 61, so the callback of the other type is gone
    // too.
    EXPECT_EQ(registry->delete_callback(zeph::browser::action::BrowserId(61)), 0);
    // The router hears of the unlisted browser 99 as well.
    EXPECT_EQ(router->before_close, (std::vector<int>{99, 61}));
    ASSERT_EQ(handler->get_browser_list()->browsers().size(), 1u);
    EXPECT_EQ(handler->get_browser_list()->browsers().front().get(), second.get());
    EXPECT_TRUE(session->connection.is_valid());
}

}  // namespace
}  // namespace host_browser_test
