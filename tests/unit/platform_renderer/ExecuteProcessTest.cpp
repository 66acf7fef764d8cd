// CefExecuteProcess outside a web process, through the same sub-process entry that the helper
// module runs: a plain executable started with and without a process type.

#include <gtest/gtest.h>
#include <glib.h>

#include <string>
#include <vector>

namespace {

// Runs the entry with `args`; returns its exit code (or -1000 when it could not run).
int run_entry(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string program = TAVRIN_TEST_ENTRY;
  argv.push_back(program.data());
  std::vector<std::string> copies(args);
  for (auto& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  gint status = 0;
  GError* error = nullptr;
  if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr, &status,
                    &error)) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
    return -1000;
  }
  EXPECT_TRUE(WIFEXITED(status));
  return static_cast<signed char>(WEXITSTATUS(status));
}

TEST(ExecuteProcessTest, ProcessTypeDecidesTheResult) {
  // No process type: the caller is a browser process and goes on (-1).
  EXPECT_EQ(run_entry({}), -1);
  EXPECT_EQ(run_entry({"--some-switch"}), -1);
  // A renderer type outside a WebKit web process has nothing to run: a failure, not -1.
  EXPECT_EQ(run_entry({"--type=renderer"}), 1);
  EXPECT_EQ(run_entry({"--type=gpu-process"}), 1);
}

}  // namespace
