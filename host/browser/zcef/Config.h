#pragma once

#include "browser/BrowserConfig.h"
#include "include/internal/cef_types.h"
#include "include/wrapper/cef_message_router.h"

namespace zeph {
namespace browser {

/// Turns the browser configuration into the engine's process and browser settings and names the
/// message router's window functions. No state; any thread.
class Config {
public:
    Config() = delete;

    /// The router configuration: query function "zephQuery", cancel function "zephCancelQuery".
    static CefMessageRouterConfig message_router_config();
    /// Fills product version, user agent, no_sandbox and both cache paths of `settings`.
    static void init_settings(CefSettings& settings, const BrowserConfig& config);
    /// Fills the six flags (1 enabled, 2 disabled) and the three font families of `settings`.
    static void init_browser_settings(CefBrowserSettings& settings, const BrowserConfig& config);
};

} // namespace browser
} // namespace zeph
