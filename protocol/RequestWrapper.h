#pragma once

#include <memory>
#include <string>

namespace zeph {
namespace protocol {

class ResponseWrapper;

/// Sends one request and sets its values by key.
class RequestWrapper {
public:
    virtual ~RequestWrapper() = default;

    /// Sends the request; false when it cannot be generated or written.
    virtual bool send() = 0;
    /// A new wrapper that waits for the reply to this request.
    virtual std::shared_ptr<ResponseWrapper> response() = 0;
    /// Sets the int value of `key`.
    virtual void set_int(const std::string& key, int value) = 0;
    /// Sets the string value of `key`.
    virtual void set_string(const std::string& key, const std::string& value) = 0;
};

} // namespace protocol
} // namespace zeph
