#include "browser/helper/OpenUrl.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "appkit/NSString.h"
#include "appkit/NSURL.h"
#include "appkit/NSWorkspace.h"
#include "lib/log/Log.h"

namespace zeph {
namespace browser {
namespace helper {

bool OpenUrl::is_allowed_scheme(const std::string& scheme) {
    std::string lower(scheme);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower == "http" || lower == "https" || lower == "mailto";
}

bool OpenUrl::open_in_default_browser(const CefString& url) {
    const std::string text = url.ToString();
    std::shared_ptr<NSString> string = NSString::initWithBytes(text.data(), text.size(), NSASCIIStringEncoding);
    if (!string) {
        return false;
    }
    std::shared_ptr<NSURL> address = NSURL::URLWithString(string);
    if (!address) {
        return false;
    }
    // A page chooses this URL: a file: URL or a custom scheme would start whatever local program the
    // desktop has for it.
    if (!is_allowed_scheme(address->scheme())) {
        lib::log::Log::log(lib::log::Log::ERROR, "%s: Refused to open a URL of the scheme \"%s\"",
                           "open_in_default_browser", address->scheme().c_str());
        return false;
    }
    return NSWorkspace::sharedWorkspace()->openURL(address);
}

} // namespace helper
} // namespace browser
} // namespace zeph
