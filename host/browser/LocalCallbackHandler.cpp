/*
 * Looks up the requested function by name, runs it and passes its reply kind back, filling the
 * response only for a message reply. Registration comes first, since the map is read without a
 * lock.
 */
#include "browser/LocalCallbackHandler.h"

#include <iostream>

#include "lib/log/Log.h"

namespace zeph {
namespace browser {

LocalCallbackHandler::LocalCallbackHandler()
{
    callbacks.max_load_factor(1.0f);
}

void LocalCallbackHandler::register_handler(std::shared_ptr<BrowserCallback> callback)
{
    if (!callback)
        return;
    // std::move only casts here; the pointer is moved inside emplace, after name() has returned.
    callbacks.emplace(callback->name(), std::move(callback));
}

int LocalCallbackHandler::callback(zeph::protocol::handler::AbstractCallbackResponse& response)
{
    const std::string function_name = get_function_name();
    const std::string argument = get_argument();
    std::cout << "FUNCTION NAME BROWSER: " << function_name << std::endl;
    std::cout << "ARGUMENT:" << argument << std::endl;

    const auto found = callbacks.find(function_name);
    if (found == callbacks.end()) {
        lib::log::Log::log(lib::log::Log::INFO, "%s: CALLBACK NOT found", "callback");
        return NOT_FOUND;
    }
    lib::log::Log::log(lib::log::Log::INFO, "%s: CALLBACK found", "callback");
    std::string out;
    // Stays -1 in a MESSAGE reply if the function sets no code.
    int code = -1;
    const int result = found->second->callback(argument, out, code);
    if (result == MESSAGE) {
        response.response = out;
        response.code = code;
    }
    return result;
}

void LocalCallbackHandler::cancel_all()
{
    // May overlap a running callback(), as both only read the map.
    for (auto& entry : callbacks)
        entry.second->cancel();
}

} // namespace browser
} // namespace zeph
