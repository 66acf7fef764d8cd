#pragma once

#include <string>

#include "formatter/base/Types.h"
#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/wrapper/cef_message_router.h"

namespace zeph {
namespace browser {
namespace v8 {

/// One route of the page query bridge.
class RouterCallback {
public:
    virtual ~RouterCallback() = default;

    /// Runs the route on the bridge's worker thread and answers the query once through `callback`.
    /// Only the result 1 has an effect (a log line); the routes return 2.
    virtual int callback(const std::string& payload, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                         CefRefPtr<CefMessageRouterBrowserSide::Callback> callback) = 0;

protected:
    /// Reads a route's JSON `payload` into `tree` with the framework's reader, whose nesting limit
    /// keeps a page from exhausting the thread's stack. On failure answers `callback` with 1
    /// "error:colud not parse arguments" and returns false.
    static bool read_payload(const std::string& payload, formatter::base::StringTree& tree,
                             CefRefPtr<CefMessageRouterBrowserSide::Callback> callback);
};

} // namespace v8
} // namespace browser
} // namespace zeph
