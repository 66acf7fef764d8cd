#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>

#include "browser/BrowserConfig.h"
#include "browser/v8/AsyncCallbackHandler.h"
#include "browser/zcef/Config.h"

// Code for WebKit's web processes links the variants without sanitizers: nothing of a sanitizer
// runtime may come along with them.
TEST(HostNoSanitizer, VariantsBringNoSanitizerRuntime) {
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "__asan_init"), nullptr);
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "__ubsan_handle_add_overflow"), nullptr);

    CefBrowserSettings settings;
    zeph::browser::Config::init_browser_settings(settings, zeph::browser::BrowserConfig());
    EXPECT_EQ(settings.webgl, STATE_ENABLED);
    zeph::browser::v8::AsyncCallbackHandler handler;
    EXPECT_TRUE(handler.idle());
}
