// The framework loader and the API-hash check, against small stub frameworks and a probe program
// placed in a bundle tree.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "include/cef_app.h"
#include "include/cef_command_line.h"
#include "include/wrapper/cef_library_loader.h"

namespace {

// Exercises cef_load_library in two ways. The LoaderTest cases call it in this process with an
// explicit path and read the captured standard error. The bundle cases start the probe through
// run(), because there the path follows from where the executable lies. A loaded framework is
// process-wide state, so the fixture unloads it after each case.
struct ChildRun {
  int exit_code;
  std::string output;
};

// Runs `command` through the shell with standard error captured.
ChildRun run(const std::string& command) {
  ChildRun result{-1, {}};
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof(buf), pipe)) result.output.append(buf, n);
  int status = pclose(pipe);
  // A child ended by a signal gives -1, like a failed popen, so it can't pass for the 0 or 1 the
  // tests expect.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

class LoaderTest : public ::testing::Test {
 protected:
  void TearDown() override { cef_unload_library(); }
};

TEST_F(LoaderTest, MissingFrameworkPrintsTheDlopenFailure) {
  const std::string path = std::string(TAVRIN_TEST_DIR) + "/nowhere/Chromium Embedded Framework";
  testing::internal::CaptureStderr();
  EXPECT_EQ(cef_load_library(path.c_str()), 0);
  std::string err = testing::internal::GetCapturedStderr();
  // rfind with position 0 is a starts-with test; the system's own error text after the prefix
  // varies and is not compared.
  EXPECT_EQ(err.rfind("dlopen " + path + ": ", 0), 0u) << err;
}

TEST_F(LoaderTest, FrameworkWithoutOneEntryPointIsRefused) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(cef_load_library(TAVRIN_STUB_MISSING), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("dlsym cef_run_message_loop: ", 0), 0u) << err;
}

TEST_F(LoaderTest, MatchingHashReachesTheFramework) {
  ASSERT_EQ(cef_load_library(TAVRIN_STUB_OK), 1);
  EXPECT_EQ(cef_load_library(TAVRIN_STUB_OK), 0) << "a second load without unload";
  // The stub's cef_initialize answers 1, so true here shows that the call passed the hash check
  // and arrived in the framework.
  EXPECT_TRUE(CefInitialize(CefMainArgs(), CefSettings(), nullptr, nullptr));
}

TEST_F(LoaderTest, OtherHashFailsEveryCheckedCall) {
  ASSERT_EQ(cef_load_library(TAVRIN_STUB_OTHER_HASH), 1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(CefInitialize(CefMainArgs(), CefSettings(), nullptr, nullptr));
  // The other stub entries return a value-initialised result, so this 1 comes from the failed
  // check and not from the framework.
  EXPECT_EQ(CefExecuteProcess(CefMainArgs(), nullptr, nullptr), 1);
  EXPECT_FALSE(CefCommandLine::CreateCommandLine());
  EXPECT_FALSE(CefCommandLine::GetGlobalCommandLine());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("CEF API hash mismatch: the framework has 0123456789abcdef0123456789abcdef01234567, the program "
                     "expects 47422c9703f7c32013642707b976d299c72f42cb"),
            std::string::npos)
      << err;
}

TEST(BundleLoaderTest, MainRoleLoadsFromTheFrameworksDirectory) {
  ChildRun r = run("'" TAVRIN_PROBE "' main");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(r.output, "");
}

TEST(BundleLoaderTest, HelperRoleWithoutFrameworkExitsWithOne) {
  ChildRun r = run("'" TAVRIN_PROBE "' helper");
  EXPECT_EQ(r.exit_code, 1);
  const std::string expected_path = std::string(TAVRIN_PROBE_DIR) +
                                    "/../../../Chromium Embedded Framework.framework/Chromium Embedded Framework";
  EXPECT_EQ(r.output.rfind("dlopen " + expected_path + ": ", 0), 0u) << r.output;
  const std::string tail = "Failed to load the CEF framework.\n";
  // Stops the test on short output; otherwise the unsigned subtraction below would wrap and substr
  // would throw.
  ASSERT_GE(r.output.size(), tail.size());
  EXPECT_EQ(r.output.substr(r.output.size() - tail.size()), tail);
}

}  // namespace
