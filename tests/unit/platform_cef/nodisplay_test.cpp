// Without a display CefInitialize reports it on standard error and fails; nothing crashes and the
// engine stays usable for a clean shutdown.
#include <gtest/gtest.h>

#include <cstdlib>

#include "include/cef_app.h"
#include "include/cef_task.h"
#include "include/wrapper/cef_library_loader.h"

class NoTask : public CefTask {
 public:
  void Execute() override { ADD_FAILURE() << "ran without an engine"; }
  IMPLEMENT_REFCOUNTING(NoTask);
};

TEST(EngineNoDisplayTest, InitializeFailsWithAClearMessage) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  ASSERT_EQ(cef_load_library(TAVRIN_FRAMEWORK), 1);
  static char arg0[] = "platform_cef_nodisplay_test";
  static char* argv[] = {arg0, nullptr};
  testing::internal::CaptureStderr();
  EXPECT_FALSE(CefInitialize(CefMainArgs(1, argv), CefSettings(), nullptr, nullptr));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("CefInitialize: cannot open a display (DISPLAY=(unset), WAYLAND_DISPLAY=(unset))"),
            std::string::npos)
      << err;
  // The calls that follow a failed start in the program do no harm.
  testing::internal::CaptureStderr();
  CefRunMessageLoop();
  CefDoMessageLoopWork();
  CefShutdown();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("not initialized"), std::string::npos);
  EXPECT_EQ(CefExecuteProcess(CefMainArgs(1, argv), nullptr, nullptr), -1) << "no --type: not a sub-process";
  // No engine threads run: nothing is queued, no thread is the UI thread.
  EXPECT_FALSE(CefPostTask(TID_IO, new NoTask()));
  EXPECT_FALSE(CefCurrentlyOn(TID_UI));
  cef_unload_library();
}
