// The window layer together with the browser engine, as the browser host's main window uses them:
// a browser view in the controller's content view, closed by the user or by CloseBrowser.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MainLoop.h"
#include "appkit/AppKit.h"
#include "include/cef_app.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/wrapper/cef_library_loader.h"

using tavrin::test::spinUntil;

namespace {

// One log for the engine's callbacks and the window delegate's, so that their relative order can
// be checked. SetUp clears it for each test.
std::vector<std::string> events;

// Starts the engine once for the whole process and shuts it down after the last test. The tests
// share it and each makes its own browser.
class EngineEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The library has to be loaded first, since CefInitialize is called through it.
    ASSERT_EQ(cef_load_library(TAVRIN_TEST_FRAMEWORK), 1);
    // The name and the argument array are static, so pointers to them stay valid after SetUp
    // returns. The closing null is not part of the count of 1.
    static char name[] = "platform_appkit_browser_test";
    static char* argv[] = {name, nullptr};
    CefSettings settings;
    ASSERT_TRUE(CefInitialize(CefMainArgs(1, argv), settings, nullptr, nullptr));
  }
  void TearDown() override { CefShutdown(); }
};
// Registered during static initialisation, before the tests run. The test framework takes
// ownership of the object and deletes it.
const ::testing::Environment* const engine = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

class Client : public CefClient, public CefLifeSpanHandler {
 public:
  // The client is its own life span handler. Without this override the engine would not report the
  // three events below.
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  void OnAfterCreated(CefRefPtr<CefBrowser>) override { events.push_back("OnAfterCreated"); }
  bool DoClose(CefRefPtr<CefBrowser>) override {
    events.push_back("DoClose");
    // False lets the engine go on with its standard close, which asks the top-level window to
    // close and so leads to windowShouldClose.
    return false;
  }
  void OnBeforeClose(CefRefPtr<CefBrowser>) override { events.push_back("OnBeforeClose"); }
  IMPLEMENT_REFCOUNTING(Client);
};

class Controller : public NSWindowController {
 public:
  Controller() : NSWindowController("WindowController") {}
  void windowDidLoad() override {
    // The size is set while the window loads, so the content view's frame can give the browser its
    // 640 x 480 in SetUp.
    window()->setContentSize(NSMakeSize(640, 480));
    window()->center();
    window()->orderFront(nullptr);
    NSApp->activateIgnoringOtherApps(true);
  }
};

/// The main window's delegate: owns itself and the controller until clean.
class Delegate : public NSObject, public NSWindowDelegate {
 public:
  bool windowShouldClose(NSWindow* sender) override {
    events.push_back("windowShouldClose");
    // The delegate gives up its browser reference and takes the view out of the window before it
    // allows the close.
    cefBrowser = nullptr;
    sender->setContentView(nullptr);
    return true;
  }
  void windowWillClose(NSNotification*) override {
    events.push_back("windowWillClose");
    // The call is queued without waiting, because clean releases the controller and this delegate,
    // which are still in use while the window is closing.
    performSelectorOnMainThread(&Delegate::clean, nullptr, false);
  }
  void clean() {
    events.push_back("clean");
    controller.reset();
    // This ends the delegate's hold on itself and comes last, as members must not be touched once
    // the object may be gone.
    self.reset();
  }
  std::shared_ptr<Controller> controller;
  // A deliberate cycle: the delegate stays alive without an outside owner until clean breaks it.
  std::shared_ptr<Delegate> self;
  CefRefPtr<CefBrowser> cefBrowser;
};

class WindowWithBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    events.clear();
    auto delegate = std::make_shared<Delegate>();
    delegate->self = delegate;
    delegate->controller = std::make_shared<Controller>();
    NSWindow* window = delegate->controller->window();
    ASSERT_NE(window, nullptr);
    // The window gets a plain pointer. The delegate's own reference keeps it valid after the local
    // one goes.
    window->setDelegate(delegate.get());
    delegate->controller->showWindow(nullptr);
    NSView* content = window->contentView();
    ASSERT_NE(content, nullptr);
    NSRect frame = content->frame();
    CefWindowInfo info;
    info.SetAsChild(content->handle(), 0, 0, static_cast<int>(frame.size.width),
                    static_cast<int>(frame.size.height));
    client_ = new Client();
    delegate->cefBrowser = CefBrowserHost::CreateBrowserSync(info, client_, "about:blank",
                                                             CefBrowserSettings(), nullptr, nullptr);
    ASSERT_TRUE(delegate->cefBrowser);
    browser_view_ = GTK_WIDGET(delegate->cefBrowser->GetHost()->GetWindowHandle());
    window_ = window;
    content_ = GTK_WIDGET(content->handle());
    // The fixture keeps a weak reference, so it can see the delegate go without delaying that.
    delegate_ = delegate;
  }

  bool closedCompletely() {
    auto has = [](const char* event) { return std::find(events.begin(), events.end(), event) != events.end(); };
    // Both ends are needed: the delegate destroyed and the browser closed. The tests do not fix
    // which comes first.
    return delegate_.expired() && has("OnBeforeClose");
  }

  CefRefPtr<Client> client_;
  // These plain pointers are for use before the close, which destroys what they point to.
  NSWindow* window_ = nullptr;
  GtkWidget* content_ = nullptr;
  GtkWidget* browser_view_ = nullptr;
  std::weak_ptr<Delegate> delegate_;
};

TEST_F(WindowWithBrowser, TheBrowserViewFillsTheContentView) {
  ASSERT_TRUE(spinUntil([&] {
    return gtk_widget_get_allocated_width(browser_view_) == 640 &&
           gtk_widget_get_allocated_height(browser_view_) == 480;
  }));
  EXPECT_EQ(gtk_widget_get_parent(browser_view_), content_);
  EXPECT_EQ(NSWindow::windowForWidget(browser_view_), window_);
  // The argument false asks for a close that is not forced, so the handlers take part. The locked
  // reference is a temporary and does not keep the delegate alive.
  delegate_.lock()->cefBrowser->GetHost()->CloseBrowser(false);
  ASSERT_TRUE(spinUntil([&] { return closedCompletely(); }));
}

TEST_F(WindowWithBrowser, ClosingTheWindowClosesTheBrowser) {
  // GTK ignores a request to close a window that is not realized yet.
  ASSERT_TRUE(spinUntil([&] { return gtk_widget_get_realized(GTK_WIDGET(window_->gtkWindow())); }));
  // As the window manager's close button does.
  gtk_window_close(window_->gtkWindow());
  ASSERT_TRUE(spinUntil([&] { return closedCompletely(); })) << ::testing::PrintToString(events);
  std::vector<std::string> window_events;
  // Engine events may fall between the window's own, so they are filtered out before the exact
  // order is compared.
  for (const std::string& event : events) {
    if (event.rfind("window", 0) == 0 || event == "clean") {
      window_events.push_back(event);
    }
  }
  EXPECT_EQ(window_events, (std::vector<std::string>{"windowShouldClose", "windowWillClose", "clean"}));
  EXPECT_EQ(std::count(events.begin(), events.end(), "OnBeforeClose"), 1);
}

TEST_F(WindowWithBrowser, CloseBrowserGoesThroughTheWindowsDelegate) {
  ASSERT_TRUE(spinUntil([&] { return gtk_widget_get_realized(GTK_WIDGET(window_->gtkWindow())); }));
  delegate_.lock()->cefBrowser->GetHost()->CloseBrowser(false);
  ASSERT_TRUE(spinUntil([&] { return closedCompletely(); })) << ::testing::PrintToString(events);
  // Gives the position of the first such event. One that did not occur gets events.size(), behind
  // all recorded ones.
  auto at = [](const char* event) { return std::find(events.begin(), events.end(), event) - events.begin(); };
  EXPECT_LT(at("DoClose"), at("windowShouldClose"));
  EXPECT_LT(at("windowShouldClose"), at("windowWillClose"));
  EXPECT_LT(at("windowShouldClose"), at("OnBeforeClose"));
  EXPECT_EQ(std::count(events.begin(), events.end(), "OnBeforeClose"), 1);
}

}  // namespace
