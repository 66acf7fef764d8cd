// Links that pages open in a new tab: only http, https and mailto reach the desktop's default
// handler; other schemes, texts that are not ASCII or not URLs open nothing, whatever their size.
#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>

#include <chrono>
#include <string>
#include <thread>

#include "StdoutCapture.h"
#include "browser/helper/OpenUrl.h"

namespace host_browser_test {
namespace {

using zeph::browser::helper::OpenUrl;

/// Default handlers for http, https, mailto and a custom scheme, all recording the URLs they get
/// into one file (one line each).
class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only in the private HOME of scripts/with-display.sh: never touch a real user's settings.
        if (g_getenv("TAVRIN_DISPLAY_SESSION") == nullptr) {
            GTEST_SKIP() << "needs scripts/with-display.sh";
        }
        std::string data = g_get_user_data_dir();
        std::string config = g_get_user_config_dir();
        std::string applications = data + "/applications";
        ASSERT_EQ(g_mkdir_with_parents(applications.c_str(), 0700), 0);
        ASSERT_EQ(g_mkdir_with_parents(config.c_str(), 0700), 0);
        output = data + "/host-opened-urls";
        g_unlink(output.c_str());
        std::string script = data + "/host-record-url.sh";
        std::string body = "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + output + "'\n";
        ASSERT_TRUE(g_file_set_contents(script.c_str(), body.c_str(), -1, nullptr));
        ASSERT_EQ(g_chmod(script.c_str(), 0700), 0);
        const std::string types =
            "x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;x-scheme-handler/tavrin-host;";
        std::string desktop = "[Desktop Entry]\nType=Application\nName=Record URL\nExec=" + script +
                              " %u\nMimeType=" + types + "\nNoDisplay=true\n";
        ASSERT_TRUE(g_file_set_contents((applications + "/tavrin-host-record.desktop").c_str(), desktop.c_str(), -1,
                                        nullptr));
        std::string defaults = "[Default Applications]\n";
        for (const char* scheme : {"http", "https", "mailto", "tavrin-host"}) {
            defaults += std::string("x-scheme-handler/") + scheme + "=tavrin-host-record.desktop\n";
        }
        ASSERT_TRUE(g_file_set_contents((config + "/mimeapps.list").c_str(), defaults.c_str(), -1, nullptr));
    }

    /// The recorded lines once `lines` of them are there (bounded wait).
    std::string recorded(size_t lines) {
        std::string text;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            gchar* contents = nullptr;
            if (g_file_get_contents(output.c_str(), &contents, nullptr, nullptr)) {
                text = contents;
                g_free(contents);
                size_t count = 0;
                for (char c : text) count += c == '\n';
                if (count >= lines) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return text;
    }

    std::string output;
};

TEST_F(OpenUrlTest, OnlyWebAndMailUrlsReachTheDefaultHandler) {
    lib_test::StdoutCapture capture;
    // A custom scheme with a registered handler and a local file are refused all the same.
    EXPECT_FALSE(OpenUrl::open_in_default_browser("tavrin-host://host/run"));
    EXPECT_FALSE(OpenUrl::open_in_default_browser("file:///etc/passwd"));
    EXPECT_FALSE(OpenUrl::open_in_default_browser("FILE:///etc/passwd"));
    EXPECT_FALSE(OpenUrl::open_in_default_browser("javascript:alert(1)"));
    const std::string log = capture.stop();
    EXPECT_NE(log.find("open_in_default_browser: Refused to open a URL of the scheme \"tavrin-host\""),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Refused to open a URL of the scheme \"file\""), std::string::npos);

    EXPECT_TRUE(OpenUrl::open_in_default_browser("http://example.invalid/a?b=1"));
    EXPECT_TRUE(OpenUrl::open_in_default_browser("HTTPS://example.invalid/"));
    EXPECT_TRUE(OpenUrl::open_in_default_browser("mailto:someone@example.invalid"));
    const std::string opened = recorded(3);
    EXPECT_NE(opened.find("http://example.invalid/a?b=1\n"), std::string::npos) << opened;
    EXPECT_NE(opened.find("HTTPS://example.invalid/\n"), std::string::npos) << opened;
    EXPECT_NE(opened.find("mailto:someone@example.invalid\n"), std::string::npos) << opened;
    EXPECT_EQ(opened.find("tavrin-host"), std::string::npos) << opened;
    EXPECT_EQ(opened.find("file:"), std::string::npos) << opened;
}

TEST(OpenUrlInput, MalformedHugeAndNonAsciiUrlsOpenNothing) {
    const std::string huge = "http://example.invalid/" + std::string(1 << 20, 'a') + " b";
    const char16_t lone_surrogate[] = {u'h', u't', u't', u'p', u':', u'/', u'/', 0xD800, 0};
    for (const CefString& url : {CefString(""), CefString("http://a b/"), CefString("http://a/%zz"),
                                 CefString("relative/path"), CefString("http://h\xC3\xA4st/"),
                                 CefString("http://\xF0\x9F\x98\x80.invalid/"), CefString(huge),
                                 CefString("tavrin-host:" + std::string(1 << 20, 'x')), CefString(lone_surrogate)}) {
        EXPECT_FALSE(OpenUrl::open_in_default_browser(url)) << url.ToString().substr(0, 60);
    }
    EXPECT_TRUE(OpenUrl::is_allowed_scheme("HtTpS"));
    EXPECT_FALSE(OpenUrl::is_allowed_scheme("ftp"));
    EXPECT_FALSE(OpenUrl::is_allowed_scheme(""));
}

}  // namespace
}  // namespace host_browser_test
