// Links that pages open in a new tab: only http, https and mailto reach the desktop's default
// handler; other schemes, texts that are not ASCII or not URLs open nothing, whatever their size.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "StdoutCapture.h"
#include "UrlRecorder.h"
#include "browser/helper/OpenUrl.h"

namespace host_browser_test {
namespace {

using zeph::browser::helper::OpenUrl;

class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so no test meets the recorder
        // while it is still null.
        if (!UrlRecorder::available()) {
            GTEST_SKIP() << "needs scripts/with-display.sh";
        }
        // "tavrin-host" is registered on purpose: its refusal then comes from the scheme check and
        // not from the lack of a handler.
        recorder = std::make_unique<UrlRecorder>(std::vector<std::string>{"http", "https", "mailto", "tavrin-host"});
    }

    // Held by pointer because constructing it installs the handlers, which must wait until the
    // display session has been confirmed.
    std::unique_ptr<UrlRecorder> recorder;
};

TEST_F(OpenUrlTest, OnlyWebAndMailUrlsReachTheDefaultHandler) {
    // Covers the refused calls only; it is stopped before the accepted URLs are opened.
    lib_test::StdoutCapture capture;
    // A custom scheme with a registered handler and a local file are refused all the same.
    EXPECT_FALSE(OpenUrl::open_in_default_browser("tavrin-host://host/run"));
    EXPECT_FALSE(OpenUrl::open_in_default_browser("file:///etc/passwd"));
    // Upper case must not get a scheme past the check, just as "HTTPS" below must not be refused
    // for it.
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
    // The recorder is a script that the desktop starts as a separate process, so lines can arrive
    // after the calls have returned. The order of arrival is not fixed either, which is why each
    // URL is searched for on its own.
    const std::string opened = recorder->wait_for(3);
    EXPECT_NE(opened.find("http://example.invalid/a?b=1\n"), std::string::npos) << opened;
    // The scheme is still in capitals, so the URL is handed on as it was given.
    EXPECT_NE(opened.find("HTTPS://example.invalid/\n"), std::string::npos) << opened;
    EXPECT_NE(opened.find("mailto:someone@example.invalid\n"), std::string::npos) << opened;
    EXPECT_EQ(opened.find("tavrin-host"), std::string::npos) << opened;
    EXPECT_EQ(opened.find("file:"), std::string::npos) << opened;
}

// Needs no fixture and no display session: the return value alone shows whether a URL was refused.
TEST(OpenUrlInput, MalformedHugeAndNonAsciiUrlsOpenNothing) {
    // Begins as a valid http URL and is spoiled only by the space near its end, after about a
    // million characters.
    const std::string huge = "http://example.invalid/" + std::string(1 << 20, 'a') + " b";
    // 0xD800 is a high surrogate followed by the terminator instead of its low half, so the text
    // is not valid UTF-16.
    const char16_t lone_surrogate[] = {u'h', u't', u't', u'p', u':', u'/', u'/', 0xD800, 0};
    // Covers an empty text, a space in the host, an escape without hex digits, a URL without a
    // scheme, hosts with two-byte and four-byte UTF-8 characters, two huge texts and broken
    // UTF-16.
    for (const CefString& url : {CefString(""), CefString("http://a b/"), CefString("http://a/%zz"),
                                 CefString("relative/path"), CefString("http://h\xC3\xA4st/"),
                                 CefString("http://\xF0\x9F\x98\x80.invalid/"), CefString(huge),
                                 CefString("tavrin-host:" + std::string(1 << 20, 'x')), CefString(lone_surrogate)}) {
        // Cut to 60 characters so that a failure does not print a megabyte.
        EXPECT_FALSE(OpenUrl::open_in_default_browser(url)) << url.ToString().substr(0, 60);
    }
    // The scheme test ignores case and treats an empty scheme as not allowed.
    EXPECT_TRUE(OpenUrl::is_allowed_scheme("HtTpS"));
    EXPECT_FALSE(OpenUrl::is_allowed_scheme("ftp"));
    EXPECT_FALSE(OpenUrl::is_allowed_scheme(""));
}

}  // namespace
}  // namespace host_browser_test
