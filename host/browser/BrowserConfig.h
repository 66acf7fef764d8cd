#pragma once

#include <string>

#include "include/internal/cef_types.h"

namespace zeph {
namespace browser {

/// The browser configuration: fixed defaults, four values from the client's Config request, read
/// only after the configuration exchange has ended.
struct BrowserConfig {
    /// Start URL of the main browser (Config "url").
    std::string url;
    /// The process's main arguments, handed to CefInitialize by the browser-host entry.
    CefMainArgs main_args;
    /// CEF setting product_version; empty keeps the engine's default.
    std::string product_version;
    /// CEF setting user_agent; empty keeps the engine's default.
    std::string user_agent;
    /// CEF cache_path and root_cache_path, parent of the download directory (Config "cache_path").
    std::string cache_path;
    /// Browser setting databases.
    bool databases = true;
    /// Browser setting image_loading.
    bool image_loading = true;
    /// Browser setting remote_fonts.
    bool remote_fonts = true;
    /// Browser setting local_storage.
    bool local_storage = true;
    /// Browser setting application_cache.
    bool application_cache = true;
    /// Browser setting webgl.
    bool webgl = true;
    /// Browser setting sans_serif_font_family, given to the engine as written.
    std::string sans_serif_font_family = "Arial, 16 point";
    /// Browser setting serif_font_family, given to the engine as written.
    std::string serif_font_family = "Times New Roman, 16 point";
    /// Browser setting fixed_font_family, given to the engine as written.
    std::string fixed_font_family = "Courier New, 13 point";
    /// Width of the main window's content (Config "width").
    int width = 0;
    /// Height of the main window's content (Config "heigth").
    int height = 0;
};

} // namespace browser
} // namespace zeph
