// CefInitialize refuses to start an App with render-side code when the sub-process module is
// missing from the helper location (pages would silently run without that code), and starts an
// App without render-side code all the same. The framework is a copy in a bundle of its own with
// an empty helper location.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "include/cef_app.h"
#include "include/wrapper/cef_library_loader.h"

namespace {

class RenderSide : public CefRenderProcessHandler {
  IMPLEMENT_REFCOUNTING(RenderSide);
};

class TestApp : public CefApp {
 public:
  explicit TestApp(bool render_side) : handler_(render_side ? new RenderSide() : nullptr) {}
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return handler_; }

 private:
  CefRefPtr<CefRenderProcessHandler> handler_;
  IMPLEMENT_REFCOUNTING(TestApp);
};

// What `call` writes on standard error.
std::string standard_error_of(const std::function<void()>& call) {
  std::fflush(stderr);
  FILE* capture = std::tmpfile();
  const int saved = dup(STDERR_FILENO);
  dup2(fileno(capture), STDERR_FILENO);
  call();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::string text;
  std::rewind(capture);
  for (int c; (c = std::fgetc(capture)) != EOF;) text += static_cast<char>(c);
  std::fclose(capture);
  return text;
}

struct Case {
  const char* name;
  bool render_side;
  bool starts;
};

TEST(SubProcessModuleTest, AnAppWithRenderSideCodeNeedsTheModule) {
  ASSERT_EQ(cef_load_library(TAVRIN_TEST_FRAMEWORK), 1);
  static char arg0[] = "platform_process_module_test";
  static char* argv[] = {arg0, nullptr};
  CefMainArgs args(1, argv);
  // The refused start comes first: it leaves the engine as it was, so the second one can start.
  const Case cases[] = {{"render side", true, false}, {"no render side", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CefSettings settings;
    settings.no_sandbox = 1;
    bool started = false;
    const std::string errors =
        standard_error_of([&] { started = CefInitialize(args, settings, new TestApp(c.render_side), nullptr); });
    EXPECT_EQ(started, c.starts) << errors;
    const bool reported = errors.find("ERROR: CefInitialize: the sub-process module ") != std::string::npos &&
                          errors.find("libtavrin-helper.so is missing") != std::string::npos;
    EXPECT_EQ(reported, !c.starts) << errors;
    if (started) CefShutdown();
  }
}

}  // namespace
