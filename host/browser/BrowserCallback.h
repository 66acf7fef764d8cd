#pragma once

#include <string>

namespace zeph {
namespace browser {

/// A browser-side function that the host application calls by name as a local callback.
class BrowserCallback {
public:
    BrowserCallback() = default;
    BrowserCallback(const BrowserCallback&) = delete;
    BrowserCallback& operator=(const BrowserCallback&) = delete;

    /// The name under which the function is registered and called.
    virtual std::string name() = 0;
    /// Runs the function (local-callback thread); the result is the reply kind (0 ACK, 1 NACK,
    /// 2 NotFound, 3 Message with `out` and `code`, 4 no reply).
    virtual int callback(const std::string& argument, std::string& out, int& code) = 0;
    /// Cancels the running work and every later call (main thread); must not wait for a call.
    virtual void cancel() = 0;
    virtual ~BrowserCallback() = default;

    /// Logs `message` at ERROR level as one of this function's lines. Any thread.
    void log(const std::string& message);
};

} // namespace browser
} // namespace zeph
