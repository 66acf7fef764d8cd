#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "browser/BrowserCallback.h"
#include "protocol/handler/LocalCallback.h"

namespace zeph {
namespace browser {

/// Answers each LocalCallback request by the registered function of its "function_name".
class LocalCallbackHandler : public zeph::protocol::handler::LocalCallback {
public:
    LocalCallbackHandler();
    ~LocalCallbackHandler() override = default;

    /// Adds `callback` under its name; a name already present keeps its first function.
    /// Call before the service starts: the map takes no lock.
    void register_handler(std::shared_ptr<BrowserCallback> callback);
    /// Runs the named function (local-callback thread, under the dispatcher's mutex); the
    /// function's reply kind, or 2 (NotFound) for a name that is not registered.
    int callback(zeph::protocol::handler::AbstractCallbackResponse& response) override;
    /// Cancels every registered function (main thread, when the service stops).
    void cancel_all();

private:
    // Filled before the service starts, only read afterwards.
    std::unordered_map<std::string, std::shared_ptr<BrowserCallback>> callbacks;
};

} // namespace browser
} // namespace zeph
