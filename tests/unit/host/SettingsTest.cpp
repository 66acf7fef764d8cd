/*
 * Checks how a BrowserConfig is turned into the engine's process settings, browser settings and
 * message router names. Each test fills a config, runs one Config function on a fresh settings
 * object and compares the fields. Texts are expected to be widened byte by byte, not decoded as
 * UTF-8, and flags to become explicit enabled or disabled states.
 */
#include <gtest/gtest.h>

#include <string>

#include "browser/BrowserConfig.h"
#include "browser/zcef/Config.h"

namespace {

using zeph::browser::BrowserConfig;
using zeph::browser::Config;

// Builds the expected text with one 16-bit unit per byte, so "\xc3\xa9" gives the two units 0x00c3
// and 0x00a9, not the single 0x00e9. The loop variable is unsigned because a signed char would
// widen 0xc3 to 0xffc3.
std::u16string units_of(const std::string& bytes) {
    std::u16string out;
    for (const unsigned char c : bytes)
        out.push_back(static_cast<char16_t>(c));
    return out;
}

TEST(HostSettings, ProcessSettingsTakeEveryByteAsOneCodeUnit) {
    BrowserConfig config;
    config.product_version = "tavrin/1.0";
    config.user_agent = "Agent \xc3\xa9";
    // Mixes two-byte and four-byte sequences with 0xff, which is never valid in UTF-8. All 16
    // bytes must come out as 16 units, with nothing merged, replaced or dropped.
    config.cache_path = "/tmp/\xc3\xa9t\xc3\xa9/\xf0\x9f\x98\x80\xff";
    CefSettings settings;
    Config::init_settings(settings, config);
    EXPECT_EQ(settings.product_version, u"tavrin/1.0");
    EXPECT_EQ(settings.user_agent, units_of(config.user_agent));
    EXPECT_EQ(settings.cache_path, units_of(config.cache_path));
    // The one configured path fills both cache settings.
    EXPECT_EQ(settings.root_cache_path, units_of(config.cache_path));
    EXPECT_EQ(settings.cache_path.size(), config.cache_path.size());
    EXPECT_EQ(settings.no_sandbox, 1);
    // Everything else keeps the engine's defaults.
    const CefSettings defaults;
    EXPECT_EQ(settings.multi_threaded_message_loop, defaults.multi_threaded_message_loop);
    EXPECT_EQ(settings.browser_subprocess_path, defaults.browser_subprocess_path);
    EXPECT_EQ(settings.locale, defaults.locale);
    EXPECT_EQ(settings.log_severity, defaults.log_severity);
}

TEST(HostSettings, EmptyTextsLeaveTheDefaultsEmpty) {
    CefSettings settings;
    Config::init_settings(settings, BrowserConfig());
    EXPECT_TRUE(settings.product_version.empty());
    EXPECT_TRUE(settings.user_agent.empty());
    EXPECT_TRUE(settings.cache_path.empty());
    EXPECT_TRUE(settings.root_cache_path.empty());
}

TEST(HostSettings, LongCachePathArrivesWhole) {
    BrowserConfig config;
    // A path of 1,048,577 characters shows that no fixed-size buffer cuts it short.
    config.cache_path = "/" + std::string(1 << 20, 'c');
    CefSettings settings;
    Config::init_settings(settings, config);
    EXPECT_EQ(settings.cache_path.size(), config.cache_path.size());
    EXPECT_EQ(settings.root_cache_path, settings.cache_path);
}

TEST(HostSettings, FlagsBecomeEnabledOrDisabledStates) {
    for (const bool flag : {true, false}) {
        SCOPED_TRACE(flag);
        BrowserConfig config;
        config.databases = config.image_loading = config.remote_fonts = flag;
        config.local_storage = config.application_cache = config.webgl = flag;
        CefBrowserSettings settings;
        Config::init_browser_settings(settings, config);
        const cef_state_t expected = flag ? STATE_ENABLED : STATE_DISABLED;
        // A false flag must become 2 and not 0, because 0 is STATE_DEFAULT and would leave the
        // choice to the engine.
        EXPECT_EQ(static_cast<int>(expected), flag ? 1 : 2);
        for (const cef_state_t state : {settings.databases, settings.image_loading, settings.remote_fonts,
                                        settings.local_storage, settings.application_cache, settings.webgl}) {
            EXPECT_EQ(state, expected);
        }
        // The config flags set above don't touch JavaScript, so it stays at the engine's default.
        EXPECT_EQ(settings.javascript, STATE_DEFAULT);
    }
}

TEST(HostSettings, EachFlagReachesItsOwnSetting) {
    // Only two flags are switched off; the other four show that an untouched config has them on.
    BrowserConfig config;
    config.image_loading = false;
    config.webgl = false;
    CefBrowserSettings settings;
    Config::init_browser_settings(settings, config);
    EXPECT_EQ(settings.databases, STATE_ENABLED);
    EXPECT_EQ(settings.image_loading, STATE_DISABLED);
    EXPECT_EQ(settings.remote_fonts, STATE_ENABLED);
    EXPECT_EQ(settings.local_storage, STATE_ENABLED);
    EXPECT_EQ(settings.application_cache, STATE_ENABLED);
    EXPECT_EQ(settings.webgl, STATE_DISABLED);
}

TEST(HostSettings, FontFamiliesAreGivenAsWritten) {
    CefBrowserSettings settings;
    Config::init_browser_settings(settings, BrowserConfig());
    // The whole text goes into the family name, size included; nothing is split at the comma.
    EXPECT_EQ(settings.sans_serif_font_family, u"Arial, 16 point");
    EXPECT_EQ(settings.serif_font_family, u"Times New Roman, 16 point");
    EXPECT_EQ(settings.fixed_font_family, u"Courier New, 13 point");
    EXPECT_TRUE(settings.standard_font_family.empty());

    BrowserConfig config;
    config.fixed_font_family = "Mon\xc3\xb3, 9 point";
    // Running it again on the same settings replaces the earlier font, and the bytes are widened
    // as in the process settings.
    Config::init_browser_settings(settings, config);
    EXPECT_EQ(settings.fixed_font_family, units_of(config.fixed_font_family));
}

TEST(HostSettings, RouterNamesTheTwoWindowFunctions) {
    const CefMessageRouterConfig config = Config::message_router_config();
    // Page scripts call these functions by name, so a change here breaks the pages that use them.
    EXPECT_EQ(config.js_query_function.ToString(), "zephQuery");
    EXPECT_EQ(config.js_cancel_function.ToString(), "zephCancelQuery");
}

} // namespace
