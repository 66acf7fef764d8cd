#pragma once

namespace zeph {
namespace protocol {

/// Executes a handler for the request (or reply) that the dispatcher has just handed to it.
/// Runs on the thread of the receive loop that accepted the message.
class HandlerWrapper {
public:
    virtual ~HandlerWrapper() = default;

    /// Whether the receive loop ends after this handler has run.
    virtual bool end_receive_loop() = 0;
    /// Handles the message the dispatcher has just stored in the wrapper.
    virtual void execute() = 0;
};

} // namespace protocol
} // namespace zeph
