#pragma once

#include "protocol/Handler.h"
#include "protocol/_ImplResponseCallback.h"

#include <string>

namespace zeph {
namespace protocol {
namespace handler {

/// Handler of the reply to one of the library's own requests; `callback()` sees its values.
class ResponseHandler : public Handler {
public:
    /// Makes the wrapper that executes this handler.
    ResponseHandler();
    /// Deletes the wrapper.
    ~ResponseHandler() override;

    /// The owned wrapper.
    HandlerWrapper* get_native_handler() override;
    /// Called with the reply in the map; runs on the receive loop's thread.
    virtual void callback() = 0;

    /// The reply's "type". Throws std::runtime_error when the map has none.
    std::string get_type() const;
    /// The reply's "code" as text, empty when absent.
    std::string get_code() const;
    /// The reply's "response", empty when absent.
    std::string get_response() const;

private:
    _ImplResponseCallback* native_handler;
};

} // namespace handler
} // namespace protocol
} // namespace zeph
