#pragma once

#include "include/cef_string.h"

namespace zeph {
namespace browser {
namespace helper {

/// Opens links in the desktop's default browser.
class OpenUrl {
public:
    /// Hands `url` to the desktop's default handler; main thread. Only http, https and mailto URLs
    /// are handed on (the URL comes from page content): any other scheme, a text that is not ASCII
    /// or not a URL opens nothing and gives false. Otherwise what the desktop reports.
    static bool open_in_default_browser(const CefString& url);

    /// True for the schemes that are handed to the desktop (compared without regard to case).
    static bool is_allowed_scheme(const std::string& scheme);
};

} // namespace helper
} // namespace browser
} // namespace zeph
