/*
 * Turns a query's JSON text into a tree for the routes and answers the query itself when that
 * fails, so a route just returns on false.
 */
#include "browser/v8/RouterCallback.h"

#include <exception>

#include "formatter/resolver/formatter/JSON.h"

namespace zeph {
namespace browser {
namespace v8 {

bool RouterCallback::read_payload(const std::string& payload, formatter::base::StringTree& tree,
                                  CefRefPtr<CefMessageRouterBrowserSide::Callback> callback)
{
    try {
        formatter::base::Bytes bytes;
        bytes = payload;
        // A throw from unserialize() skips the assignment, so the caller's tree keeps its earlier
        // content.
        tree = formatter::resolver::formatter::JSON().unserialize(bytes);
        return true;
    } catch (const std::exception&) {
        callback->Failure(1, "error:colud not parse arguments");
        return false;
    }
}

} // namespace v8
} // namespace browser
} // namespace zeph
