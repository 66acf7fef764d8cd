/*
 * Translates the program's configuration into CEF's settings structures. Fields not assigned here
 * keep what the caller put there.
 */
#include "browser/zcef/Config.h"

#include "include/cef_string.h"

namespace zeph {
namespace browser {

namespace {

// Both answers are explicit, so a flag set from here never stays at STATE_DEFAULT, where the
// engine would choose.
cef_state_t state_of(bool flag) {
    return flag ? STATE_ENABLED : STATE_DISABLED;
}

// Each byte becomes one code unit, so only ASCII texts arrive unchanged.
void set_ascii(cef_string_t& field, const std::string& text) {
    // The text is passed as a C string, so it ends at the first zero byte.
    CefString(&field).FromASCII(text.c_str());
}

} // namespace

// App passes this to the render side and Client to the browser side. Both must use equal function
// names, or queries sent by pages are not matched to their handlers; keeping one source ensures
// that.
CefMessageRouterConfig Config::message_router_config() {
    CefMessageRouterConfig config;
    config.js_query_function = "zephQuery";
    config.js_cancel_function = "zephCancelQuery";
    return config;
}

void Config::init_settings(CefSettings& settings, const BrowserConfig& config) {
    set_ascii(settings.product_version, config.product_version);
    set_ascii(settings.user_agent, config.user_agent);
    settings.no_sandbox = 1;
    set_ascii(settings.root_cache_path, config.cache_path);
    // CEF requires cache_path to equal root_cache_path or lie below it; using one value for both
    // satisfies this.
    set_ascii(settings.cache_path, config.cache_path);
}

void Config::init_browser_settings(CefBrowserSettings& settings, const BrowserConfig& config) {
    settings.databases = state_of(config.databases);
    settings.image_loading = state_of(config.image_loading);
    settings.remote_fonts = state_of(config.remote_fonts);
    settings.local_storage = state_of(config.local_storage);
    settings.application_cache = state_of(config.application_cache);
    settings.webgl = state_of(config.webgl);
    set_ascii(settings.sans_serif_font_family, config.sans_serif_font_family);
    set_ascii(settings.serif_font_family, config.serif_font_family);
    set_ascii(settings.fixed_font_family, config.fixed_font_family);
}

} // namespace browser
} // namespace zeph
