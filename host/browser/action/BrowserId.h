#pragma once

#include <cstdint>

#include "include/cef_browser.h"

namespace zeph {
namespace browser {
namespace action {

/// A browser's identifier widened to 64 bits; 0 stands for no browser.
using BrowserId = std::int64_t;

/// The identifier of `browser`, or 0 for an empty reference.
inline BrowserId browser_id_of(const CefRefPtr<CefBrowser>& browser) {
    return browser ? static_cast<BrowserId>(browser->GetIdentifier()) : 0;
}

} // namespace action
} // namespace browser
} // namespace zeph
