#pragma once

#include <memory>
#include <string>

#include "protocol/Handler.h"
#include "protocol/handler/AbstractCallbackResponse.h"

namespace zeph {
namespace protocol {
namespace handler {

namespace impl {
class AbstractCallbackWrapper;
}

/// A handler that answers a callback request ("function_name", "argument") by the result of
/// `callback`: 0 ACK, 1 NACK, 2 NotFound, 3 Message from the filled-in response, 4 no reply;
/// any other value sends nothing. `callback` runs on the thread of the receive loop.
class AbstractCallback : public zeph::protocol::Handler {
public:
    /// Result of `callback` that answers ACK.
    static constexpr int ACK = 0;
    /// Result of `callback` that answers NACK.
    static constexpr int NACK = 1;
    /// Result of `callback` that answers NotFound.
    static constexpr int NOT_FOUND = 2;
    /// Result of `callback` that answers a Message with the response's code and text.
    static constexpr int MESSAGE = 3;
    /// Result of `callback` that leaves the request unanswered.
    static constexpr int NO_RESPONSE = 4;

    AbstractCallback();
    ~AbstractCallback() override;

    /// The owned wrapper that reads the request and sends the chosen reply.
    zeph::protocol::HandlerWrapper* get_native_handler() override;

    /// Handles one request; `response` is sent when the result is 3.
    virtual int callback(AbstractCallbackResponse& response) = 0;

    /// The request's "function_name", or the empty text.
    std::string get_function_name() const;
    /// The request's "argument", or the empty text.
    std::string get_argument() const;

private:
    std::unique_ptr<impl::AbstractCallbackWrapper> native_handler;
};

} // namespace handler
} // namespace protocol
} // namespace zeph
