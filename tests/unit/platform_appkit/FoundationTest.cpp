// NSLog's line, NSString / NSURL from bytes, and NSWorkspace openURL reaching the default handler
// of a test URL scheme.
#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <regex>
#include <string>

#include "MainLoop.h"
#include "appkit/AppKit.h"

using tavrin::test::spinUntil;

namespace {

// Points stderr at a pipe while NSLog runs, then compares the captured text as a whole, so extra
// output or a missing line break fails the test too.
TEST(NSLogLine, OneLineWithTimeProcessNameAndIds) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  // The duplicate keeps the real stderr reachable. It is put back before the captured text is
  // checked, so that failure messages do not go into the pipe.
  int saved = dup(STDERR_FILENO);
  dup2(pipe_fds[1], STDERR_FILENO);
  NSLog("windowDidLoad");
  NSLog("value %d", 42);
  dup2(saved, STDERR_FILENO);
  close(saved);
  // With the last write end closed, a read from an empty pipe returns 0 and fails the check below
  // instead of blocking.
  close(pipe_fds[1]);
  // The buffer is zeroed and its last byte is not offered to read, so it stays terminated for the
  // failure message.
  char buffer[512] = {};
  ssize_t n = read(pipe_fds[0], buffer, sizeof(buffer) - 1);
  close(pipe_fds[0]);
  ASSERT_GT(n, 0);
  std::string pid = std::to_string(getpid());
  std::regex line(
      "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3} platform_appkit_test\\[" + pid +
      ":\\d+\\] windowDidLoad\n"
      "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3} platform_appkit_test\\[" + pid +
      ":\\d+\\] value 42\n");
  EXPECT_TRUE(std::regex_match(std::string(buffer, static_cast<size_t>(n)), line)) << buffer;
}

TEST(NSStringBytes, AsciiRefusesEveryByteAbove127) {
  struct Case {
    std::string bytes;
    NSStringEncoding encoding;
    bool made;
  } cases[] = {
      {"https://example.test/a?b=c", NSASCIIStringEncoding, true},
      {"", NSASCIIStringEncoding, true},
      {"https://ex\xC3\xA4mple.test/", NSASCIIStringEncoding, false},
      {"\x80", NSASCIIStringEncoding, false},
      {"https://ex\xC3\xA4mple.test/", NSUTF8StringEncoding, true},
      {"\xC3", NSUTF8StringEncoding, false},
  };
  // The same bytes C3 A4 are refused as ASCII but accepted as UTF-8, where they form one
  // character. C3 alone is an unfinished sequence and is refused there too. An empty text is valid
  // and gives a string, not null.
  for (const Case& c : cases) {
    auto text = NSString::initWithBytes(c.bytes.data(), c.bytes.size(), c.encoding);
    EXPECT_EQ(text != nullptr, c.made) << c.bytes;
    if (text) {
      EXPECT_EQ(text->string(), c.bytes);
    }
  }
  // The length counts UTF-16 units, not bytes or characters: these four bytes are one character
  // above U+FFFF, which takes a surrogate pair, so 2.
  EXPECT_EQ(NSString::stringWithUTF8String("\xF0\x9F\x99\x82")->length(), 2u);
}

TEST(NSURLText, OnlyUrlTextsMakeUrls) {
  // A null string gives a null URL, which lets callers chain the two conversions without a check
  // in between.
  EXPECT_EQ(NSURL::URLWithString(std::shared_ptr<NSString>()), nullptr);
  EXPECT_EQ(NSURL::URLWithString("http://a b/"), nullptr);
  EXPECT_EQ(NSURL::URLWithString("http://a/%zz"), nullptr);
  auto url = NSURL::URLWithString("HTTPS://example.test/path?q=1#f");
  ASSERT_NE(url, nullptr);
  // The scheme is given in lower case, while the absolute string keeps the spelling it was made
  // from.
  EXPECT_EQ(url->scheme(), "https");
  EXPECT_EQ(url->absoluteString(), "HTTPS://example.test/path?q=1#f");
  auto relative = NSURL::URLWithString("pages/proxy.html");
  ASSERT_NE(relative, nullptr);
  // A relative text still makes a URL, with an empty scheme rather than a null result.
  EXPECT_EQ(relative->scheme(), "");
}

/// A default handler for the scheme "tavrin-test" that writes the URL it gets into a file.
class OpenURL : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only in the private HOME of scripts/with-display.sh: never touch a real user's settings.
    if (g_getenv("TAVRIN_DISPLAY_SESSION") == nullptr) {
      // Skipping in SetUp also keeps the test body from running, so no file is written outside the
      // private session.
      GTEST_SKIP() << "needs scripts/with-display.sh";
    }
    std::string data = g_get_user_data_dir();
    std::string config = g_get_user_config_dir();
    std::string applications = data + "/applications";
    ASSERT_EQ(g_mkdir_with_parents(applications.c_str(), 0700), 0);
    ASSERT_EQ(g_mkdir_with_parents(config.c_str(), 0700), 0);
    output_ = data + "/opened-url";
    // A file left by an earlier test would look like a successful open.
    g_unlink(output_.c_str());
    std::string script = data + "/record-url.sh";
    // The script writes to a temporary name and then renames it, so the polling test cannot read a
    // half-written URL.
    std::string body = "#!/bin/sh\nprintf '%s' \"$1\" > '" + output_ + ".tmp' && mv '" + output_ +
                       ".tmp' '" + output_ + "'\n";
    ASSERT_TRUE(g_file_set_contents(script.c_str(), body.c_str(), -1, nullptr));
    ASSERT_EQ(g_chmod(script.c_str(), 0700), 0);
    std::string desktop =
        "[Desktop Entry]\nType=Application\nName=Record URL\nExec=" + script +
        " %u\nMimeType=x-scheme-handler/tavrin-test;\nNoDisplay=true\n";
    ASSERT_TRUE(g_file_set_contents((applications + "/tavrin-record-url.desktop").c_str(),
                                    desktop.c_str(), -1, nullptr));
    // This ties the scheme to the desktop file by its file name, so the two names must stay the
    // same.
    std::string defaults = "[Default Applications]\nx-scheme-handler/tavrin-test=tavrin-record-url.desktop\n";
    ASSERT_TRUE(g_file_set_contents((config + "/mimeapps.list").c_str(), defaults.c_str(), -1,
                                    nullptr));
    ASSERT_TRUE(NSApp->hasDisplay());
  }

  /// openURL as the program calls it: bytes -> ASCII NSString -> NSURL -> the workspace.
  static bool open(const std::string& text) {
    // Text that is not ASCII gives a null string here, then a null URL, and openURL is expected to
    // answer false for that.
    auto string = NSString::initWithBytes(text.data(), text.size(), NSASCIIStringEncoding);
    return NSWorkspace::sharedWorkspace()->openURL(NSURL::URLWithString(string));
  }

  std::string output_;
};

TEST_F(OpenURL, AnAsciiUrlReachesTheDefaultHandler) {
  const std::string url = "tavrin-test://host/path?x=1&y=2";
  ASSERT_TRUE(open(url));
  gchar* contents = nullptr;
  // The handler is a separate process, so its file is polled for while the main loop runs. The
  // contents are allocated on the one successful read and freed once below.
  ASSERT_TRUE(spinUntil([&] { return g_file_get_contents(output_.c_str(), &contents, nullptr, nullptr); }));
  EXPECT_EQ(std::string(contents), url);
  g_free(contents);
}

TEST_F(OpenURL, NonAsciiTextAndSchemesWithoutHandlerOpenNothing) {
  // Three different refusals follow: bytes outside ASCII, a scheme that has no handler, and a URL
  // without a scheme.
  EXPECT_FALSE(open("tavrin-test://h\xC3\xA4st/"));
  EXPECT_FALSE(open("tavrin-unhandled://host/"));
  EXPECT_FALSE(open("relative/path"));
  // A handler started by mistake gets 200 ms to write its file before the check that there is
  // none.
  tavrin::test::drain(std::chrono::milliseconds(200));
  EXPECT_FALSE(g_file_test(output_.c_str(), G_FILE_TEST_EXISTS));
}

}  // namespace
