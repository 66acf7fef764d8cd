#pragma once

#include "protocol/Handler.h"
#include "protocol/_ImplErrorCallback.h"

#include <string>

namespace zeph {
namespace protocol {
namespace handler {

/// Handler of the program's Error requests; `error()` picks the answer (0 ACK, 1 NACK, 2 none).
class ErrorHandler : public Handler {
public:
    /// Makes the wrapper that executes this handler.
    ErrorHandler();
    /// Deletes the wrapper.
    ~ErrorHandler() override;

    /// The Error transaction's id.
    std::string id() const override;
    /// The owned wrapper.
    HandlerWrapper* get_native_handler() override;
    /// Answers the request in the map; runs on the receive loop's thread.
    virtual int error() = 0;

    /// The request's "message", empty when absent.
    std::string get_message() const;
    /// The request's "code" as a number, -1 when absent.
    int get_code() const;

private:
    _ImplErrorCallback* native_handler;
};

} // namespace handler
} // namespace protocol
} // namespace zeph
