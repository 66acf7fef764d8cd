// The window layer as the browser host uses it: a controller from the "WindowController"
// description, a self-owning delegate, content views that hold a browser view, and calls queued
// on the main thread. Runs under a private Xvfb.
#include <gtest/gtest.h>

#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "MainLoop.h"
#include "appkit/AppKit.h"

using tavrin::test::drain;
using tavrin::test::spinUntil;

namespace {

// The order of entries is what the tests compare. It is cleared before each window test.
std::vector<std::string> events;

/// The program's window controller: sizes, centres and shows its window once loaded.
class TestWindowController : public NSWindowController {
 public:
  TestWindowController(int width, int height)
      : NSWindowController("WindowController"), width(width), heigth(height) {}
  void windowDidLoad() override {
    NSWindowController::windowDidLoad();
    events.push_back("windowDidLoad");
    // The size comes before centring, as the centred position depends on it.
    window()->setContentSize(NSMakeSize(width, heigth));
    window()->center();
    window()->orderFront(nullptr);
    NSApp->activateIgnoringOtherApps(true);
  }
  int width;
  int heigth;
};

/// The program's window delegate: owns itself and the controller until `clean`.
class TestWindowDelegate : public NSObject, public NSWindowDelegate {
 public:
  bool windowShouldClose(NSWindow* sender) override {
    events.push_back("windowShouldClose");
    if (!allow_close) {
      // A refusal leaves before the content view is touched, so the window stays usable.
      return false;
    }
    sender->setContentView(nullptr);
    return true;
  }
  void windowWillClose(NSNotification* notification) override {
    events.push_back("windowWillClose");
    EXPECT_EQ(notification->name(), "NSWindowWillCloseNotification");
    performSelectorOnMainThread(&TestWindowDelegate::clean, nullptr, false);
    // Logged after the call is queued: if clean ran at once, "clean" would stand before this
    // entry.
    events.push_back("windowWillClose returns");
  }
  void clean() {
    events.push_back("clean");
    // The controller goes first and the delegate's reference to itself last, since that may be
    // what keeps this object alive.
    controller.reset();
    self.reset();
  }
  std::shared_ptr<TestWindowController> controller;
  // The delegate holds itself, so it and its controller live until clean runs. A test that opens a
  // window must also close it, or both stay behind.
  std::shared_ptr<TestWindowDelegate> self;
  bool allow_close = true;
};

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(NSApp->hasDisplay());
    events.clear();
  }
  // Events still pending are run here, so they do not add to the next test's log.
  void TearDown() override { drain(std::chrono::milliseconds(20)); }

  /// Makes controller and delegate as the window factory does.
  std::weak_ptr<TestWindowDelegate> open(int width, int height) {
    // The caller receives a weak reference. It can lock it to reach the window and later see it
    // expire as proof that clean has run.
    auto delegate = std::make_shared<TestWindowDelegate>();
    delegate->self = delegate;
    delegate->controller = std::make_shared<TestWindowController>(width, height);
    // Making the controller does not load the window. The first call of window() does, and it runs
    // windowDidLoad.
    EXPECT_FALSE(delegate->controller->isWindowLoaded());
    NSWindow* window = delegate->controller->window();
    EXPECT_NE(window, nullptr);
    // A failed EXPECT does not leave the function, and ASSERT cannot be used where a value is
    // returned, so null is checked again.
    if (window != nullptr) {
      window->setDelegate(delegate.get());
      delegate->controller->showWindow(nullptr);
    }
    return delegate;
  }
};

TEST_F(Window, LoadsOnFirstAccessThenSizesCentresAndShows) {
  auto delegate = open(1024, 768);
  // A strong reference keeps the window valid for the checks below. It is reset before the close,
  // or the delegate could not expire.
  auto owner = delegate.lock();
  ASSERT_TRUE(owner);
  NSWindow* window = owner->controller->window();
  EXPECT_EQ(events, std::vector<std::string>{"windowDidLoad"});  // once, on the first access
  ASSERT_NE(window->contentView(), nullptr);
  EXPECT_TRUE(GTK_IS_CONTAINER(window->contentView()->handle()));
  EXPECT_TRUE(NSApp->isActive());
  EXPECT_EQ(NSWindow::windowForWidget(GTK_WIDGET(window->contentView()->handle())), window);

  // Mapping and layout happen in later turns of the main loop, so the size is waited for rather
  // than read at once.
  ASSERT_TRUE(spinUntil([&] {
    GtkWidget* content = GTK_WIDGET(window->contentView()->handle());
    return gtk_widget_get_mapped(content) && gtk_widget_get_allocated_width(content) == 1024 &&
           gtk_widget_get_allocated_height(content) == 768;
  }));
  EXPECT_TRUE(window->isVisible());
  NSRect frame = window->contentView()->frame();
  EXPECT_EQ(frame.size.width, 1024);
  EXPECT_EQ(frame.size.height, 768);

  // Xvfb's one 1280 x 1024 screen, no window manager: the window is placed where it was put.
  int x = -1;
  int y = -1;
  // Both coordinates come to 128: half of 1280 - 1024 and half of 1024 - 768.
  ASSERT_TRUE(spinUntil([&] {
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(window->gtkWindow())), &x, &y);
    return x == (1280 - 1024) / 2 && y == (1024 - 768) / 2;
  })) << x << "," << y;

  window->setTitle("ZEPH");
  EXPECT_EQ(window->title(), "ZEPH");
  owner.reset();
  window->performClose(nullptr);
  ASSERT_TRUE(spinUntil([&] { return delegate.expired(); }));
}

TEST_F(Window, ClosingRunsTheDelegateSequenceAndCleansUpLater) {
  auto delegate = open(300, 200);
  // The temporary reference ends with this line. The pointer stays good because the delegate still
  // owns itself and the controller.
  NSWindow* window = delegate.lock()->controller->window();
  // The browser engine closes a window by asking GTK to close it, as the close button does.
  ASSERT_TRUE(spinUntil([&] { return gtk_widget_get_realized(GTK_WIDGET(window->gtkWindow())); }));
  gtk_window_close(window->gtkWindow());
  ASSERT_TRUE(spinUntil([&] { return delegate.expired(); }));
  // "clean" after "windowWillClose returns" shows that the release waited for a later turn of the
  // loop.
  EXPECT_EQ(events, (std::vector<std::string>{"windowDidLoad", "windowShouldClose", "windowWillClose",
                                              "windowWillClose returns", "clean"}));
}

TEST_F(Window, ADelegateThatSaysNoKeepsTheWindowOpen) {
  auto delegate = open(300, 200);
  auto owner = delegate.lock();
  owner->allow_close = false;
  NSWindow* window = owner->controller->window();
  ASSERT_TRUE(spinUntil([&] { return gtk_widget_get_realized(GTK_WIDGET(window->gtkWindow())); }));
  gtk_window_close(window->gtkWindow());
  // Two entries mean loading and the refused request. The drain after it gives a wrong
  // windowWillClose time to show up.
  ASSERT_TRUE(spinUntil([&] { return events.size() == 2; }));
  drain();
  EXPECT_EQ(events, (std::vector<std::string>{"windowDidLoad", "windowShouldClose"}));
  EXPECT_TRUE(window->isVisible());
  EXPECT_NE(window->contentView(), nullptr);

  // The close is now allowed and the strong reference dropped, so that the window and its delegate
  // are released before the test ends.
  owner->allow_close = true;
  owner.reset();
  window->performClose(nullptr);
  ASSERT_TRUE(spinUntil([&] { return delegate.expired(); }));
}

void countParentChange(GtkWidget* widget, GtkWidget*, int* count) {
  // The signal fires both when a widget gets a parent and when it loses one. Just the losses are
  // counted.
  if (gtk_widget_get_parent(widget) == nullptr) {
    ++*count;
  }
}

TEST_F(Window, RemovingOrReplacingTheContentViewTakesTheBrowserViewOut) {
  NSWindow window(NSMakeSize(200, 100));
  window.orderFront(nullptr);
  // Stand-in for a browser view that its engine holds a reference to.
  GtkWidget* browser_view = GTK_WIDGET(g_object_ref_sink(gtk_label_new("browser")));
  int unparented = 0;
  g_signal_connect(browser_view, "parent-set", G_CALLBACK(countParentChange), &unparented);
  gtk_container_add(GTK_CONTAINER(window.contentView()->handle()), browser_view);
  EXPECT_EQ(NSWindow::windowForWidget(browser_view), &window);

  auto replacement = std::make_shared<NSView>();
  // No one else holds the old content view, so replacing it destroys it and the label loses its
  // parent: the count goes to 1.
  window.setContentView(replacement);
  EXPECT_EQ(window.contentView(), replacement.get());
  EXPECT_EQ(replacement->window(), &window);
  EXPECT_EQ(gtk_bin_get_child(GTK_BIN(window.gtkWindow())), replacement->handle());
  EXPECT_EQ(unparented, 1);
  EXPECT_EQ(gtk_widget_get_parent(browser_view), nullptr);
  EXPECT_EQ(NSWindow::windowForWidget(browser_view), nullptr);

  // A view that someone else still holds stays alive, out of the window.
  gtk_container_add(GTK_CONTAINER(replacement->handle()), browser_view);
  window.setContentView(nullptr);
  EXPECT_EQ(window.contentView(), nullptr);
  EXPECT_EQ(replacement->window(), nullptr);
  EXPECT_EQ(gtk_bin_get_child(GTK_BIN(window.gtkWindow())), nullptr);
  EXPECT_EQ(NSWindow::windowForWidget(browser_view), nullptr);
  // The label is still inside the replacement, which the test holds, so the count stays at 1
  // although both are out of the window.
  EXPECT_EQ(gtk_widget_get_parent(browser_view), replacement->handle());
  // Dropping the last reference destroys the view, which lets go of the label: the count goes to
  // 2.
  replacement.reset();
  EXPECT_EQ(unparented, 2);
  EXPECT_EQ(gtk_widget_get_parent(browser_view), nullptr);
  // Gives back the reference taken at creation, which kept the label alive each time it had no
  // parent.
  g_object_unref(browser_view);
}

// Three failures must each give null and not call windowDidLoad: an unknown name, an object called
// "window" of the wrong type, and XML that breaks off.
TEST_F(Window, ADescriptionThatCannotBeLoadedGivesNoWindow) {
  struct Controller : NSWindowController {
    using NSWindowController::NSWindowController;
    void windowDidLoad() override { events.push_back("windowDidLoad"); }
  };
  Controller missing("NoSuchDescription");
  EXPECT_EQ(missing.window(), nullptr);
  gchar* broken = nullptr;
  gint fd = g_file_open_tmp("broken-XXXXXX.ui", &broken, nullptr);
  ASSERT_GE(fd, 0);
  // The temporary file is wanted for its name alone. Its contents are written through that name,
  // once for each case.
  close(fd);
  ASSERT_TRUE(g_file_set_contents(broken, "<interface><object class=\"GtkLabel\" id=\"window\"/></interface>", -1, nullptr));
  Controller no_window(broken, nullptr);
  EXPECT_EQ(no_window.window(), nullptr);
  ASSERT_TRUE(g_file_set_contents(broken, "<interface><object", -1, nullptr));
  Controller bad_xml(broken, nullptr);
  EXPECT_EQ(bad_xml.window(), nullptr);
  g_unlink(broken);
  g_free(broken);
  EXPECT_TRUE(events.empty());
}

TEST_F(Window, AZeroContentSizeIsTheSmallestWindow) {
  NSWindow window(NSMakeSize(0, 0));
  // A width and height of 0 are each raised to 1.
  EXPECT_EQ(window.contentSize().width, 1);
  EXPECT_EQ(window.contentSize().height, 1);
}

// Receiver for the queued calls. Its fields are atomic because a worker thread reads the count
// that the main thread changes.
class Counter : public NSObject {
 public:
  void bump() {
    on_main = NSThread::isMainThread();
    ++count;
  }
  void add(int amount) { count += amount; }
  std::atomic<int> count{0};
  std::atomic<bool> on_main{false};
};

TEST(PerformSelector, WaitingReturnsAfterTheCallRanOnTheMainThread) {
  auto counter = std::make_shared<Counter>();
  std::atomic<bool> returned{false};
  int seen_at_return = -1;
  std::thread worker([&] {
    // The argument true makes the worker wait until bump has run on the main thread, so it must
    // then see a count of 1.
    counter->performSelectorOnMainThread(&Counter::bump, nullptr, true);
    seen_at_return = counter->count;
    returned = true;
  });
  // The main thread has to run its loop before it joins: the worker waits for a call that this
  // loop carries out, so joining first would block both.
  ASSERT_TRUE(spinUntil([&] { return returned.load(); }));
  worker.join();
  EXPECT_EQ(seen_at_return, 1);
  EXPECT_TRUE(counter->on_main);

  // On the main thread a waiting call runs at once.
  counter->performSelectorOnMainThread(&Counter::add, 10, true);
  // No turn of the loop lies between the call and this check: 1 from bump plus 10 makes 11.
  EXPECT_EQ(counter->count, 11);
}

TEST(PerformSelector, WithoutWaitingTheCallRunsOnALaterTurnAndKeepsItsReceiver) {
  auto counter = std::make_shared<Counter>();
  std::weak_ptr<Counter> watch = counter;
  counter->performSelectorOnMainThread(&Counter::bump, nullptr, false);
  // The plain pointer reads the count after the test's own reference is gone. It is valid while
  // the call is queued and is not used after the loop runs.
  Counter* raw = counter.get();
  counter.reset();
  EXPECT_FALSE(watch.expired());  // the queued call holds it
  EXPECT_EQ(raw->count, 0);
  // Once the call has run, its reference is released and the receiver is destroyed.
  ASSERT_TRUE(spinUntil([&] { return watch.expired(); }));
}

}  // namespace
