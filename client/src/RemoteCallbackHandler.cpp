/*
 * Passes a remote call to a C callback and copies its reply out before checking the result.
 */
#include "RemoteCallbackHandler.h"

#include <stdexcept>
#include <string>

RemoteCallbackHandler::RemoteCallbackHandler(remote_callback_t function) : function(function) {}

int RemoteCallbackHandler::callback(zeph::protocol::handler::AbstractCallbackResponse& response)
{
    const std::string name = get_function_name();
    const std::string argument = get_argument();
    // Zeroed first, so a callback that fills nothing in yields code 0 and an empty response.
    remote_callback_reply_t reply{};
    const int result = function(&reply, name.c_str(), argument.c_str());

    response.code = reply.code;
    if (reply.data) {
        // Copied by length, so embedded NUL bytes survive; this must precede release, which may
        // free the buffer.
        response.response.assign(reply.data, reply.length);
        if (reply.release)
            reply.release(reply.data);
    } else {
        response.response.clear();
    }
    // The data are released before the result is checked, so a refused result leaks nothing.
    if (static_cast<unsigned int>(result) < 5U)
        return result;
    throw std::runtime_error("return code is not a valid RemoteCallbackResponse enum");
}
