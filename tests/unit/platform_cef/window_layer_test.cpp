// The close sequence with the real window layer: the engine closes a browser's window through
// gtk_window_close, so the delegate's windowShouldClose / windowWillClose run, and a view taken out
// of its window by the delegate ends the browser.
#include <memory>

#include "EngineFixture.h"
#include "appkit/NSNotification.h"
#include "appkit/NSWindow.h"

namespace platform_cef_test {
namespace {

// Does what the program's window delegate does: take the content view out, then agree.
class Delegate : public NSWindowDelegate {
 public:
  explicit Delegate(std::vector<std::string>* order) : order_(order) {}
  bool windowShouldClose(NSWindow* sender) override {
    order_->push_back("windowShouldClose");
    sender->setContentView(nullptr);
    return true;
  }
  void windowWillClose(NSNotification*) override { order_->push_back("windowWillClose"); }

 private:
  std::vector<std::string>* order_;
};

struct Case {
  const char* name;
  bool by_engine;  // CloseBrowser; else the user closes the window
  std::vector<std::string> order;
};

class WindowLayerCloseTest : public ::testing::TestWithParam<Case> {};

TEST_P(WindowLayerCloseTest, DelegateRunsAndTheBrowserCloses) {
  CefRefPtr<RecordingClient> client = new RecordingClient();
  auto window = std::make_unique<NSWindow>(NSMakeSize(640, 480));
  Delegate delegate(&client->order);
  window->setDelegate(&delegate);
  window->orderFront(nullptr);
  CefWindowInfo info;
  NSRect frame = window->contentView()->frame();
  info.SetAsChild(window->contentView()->handle(), 0, 0, static_cast<int>(frame.size.width),
                  static_cast<int>(frame.size.height));
  CefRefPtr<CefBrowser> browser =
      CefBrowserHost::CreateBrowserSync(info, client, "about:blank", browser_settings(), nullptr, nullptr);
  ASSERT_TRUE(browser);
  EXPECT_EQ(NSWindow::windowForWidget(static_cast<GtkWidget*>(browser->GetHost()->GetWindowHandle())), window.get());
  run_until([] { return false; }, 0.2);  // the window is mapped
  if (GetParam().by_engine) browser->GetHost()->CloseBrowser(false);
  else window->performClose(nullptr);
  ASSERT_TRUE(run_until([&] { return client->closed == 1; }, 10));
  EXPECT_EQ(client->order, GetParam().order);
  EXPECT_TRUE(window->isClosed());
}

INSTANTIATE_TEST_SUITE_P(
    Closes, WindowLayerCloseTest,
    ::testing::Values(Case{"CloseBrowser", true, {"DoClose", "windowShouldClose", "windowWillClose", "OnBeforeClose"}},
                      Case{"User", false, {"windowShouldClose", "windowWillClose", "DoClose", "OnBeforeClose"}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform_cef_test
