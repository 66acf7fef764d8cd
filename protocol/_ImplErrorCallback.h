#pragma once

#include "protocol/HandlerWrapper.h"

namespace zeph {
namespace protocol {

namespace handler {
class ErrorHandler;
}

/// Executes an ErrorHandler for one received Error request and answers ACK, NACK or nothing
/// by its result. Runs on the receive loop's thread, under the dispatcher's mutex.
class _ImplErrorCallback : public HandlerWrapper {
public:
    /// A wrapper for `owner`, which owns it.
    explicit _ImplErrorCallback(handler::ErrorHandler* owner);
    ~_ImplErrorCallback() override = default;

    /// False: an Error request never ends the receive loop.
    bool end_receive_loop() override;
    /// Reads the request into the owner, calls its `error()`: 0 ACK, 2 no answer, else NACK.
    void execute() override;

    /// Replaces the owner's map with the request's "message" and "code".
    void fill_handler();
    /// Sends the ACK reply to the request.
    void send_ack();
    /// Sends the NACK reply to the request.
    void send_nack();

    /// The handler that owns this wrapper; not owned.
    handler::ErrorHandler* owner;
};

} // namespace protocol
} // namespace zeph
