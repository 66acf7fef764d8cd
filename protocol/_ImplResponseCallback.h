#pragma once

#include "protocol/HandlerWrapper.h"

namespace zeph {
namespace protocol {

namespace handler {
class ResponseHandler;
}

/// Hands the accepted reply to the library's own request to a ResponseHandler and ends the
/// receive loop. Runs on the receive loop's thread, under the dispatcher's mutex.
class _ImplResponseCallback : public HandlerWrapper {
public:
    /// A wrapper for `owner`, which owns it.
    explicit _ImplResponseCallback(handler::ResponseHandler* owner);
    ~_ImplResponseCallback() override = default;

    /// True, with a log line: the reply ends the loop.
    bool end_receive_loop() override;
    /// Fills the owner's map from the reply and calls its `callback()`.
    void execute() override;

    /// Replaces the owner's map with the reply's "type", "code" and "response".
    /// Throws std::runtime_error when the reply has no "type".
    void fill_handler();

    /// The handler that owns this wrapper; not owned.
    handler::ResponseHandler* owner;
};

} // namespace protocol
} // namespace zeph
