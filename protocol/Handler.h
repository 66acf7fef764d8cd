#pragma once

#include <map>
#include <string>

namespace zeph {
namespace protocol {

class HandlerWrapper;

/// A handler for the requests of one transaction id, registered on a response wrapper.
class Handler {
public:
    Handler() = default;
    Handler(const Handler&) = delete;
    Handler& operator=(const Handler&) = delete;
    virtual ~Handler() = default;

    /// The transaction id that this handler answers.
    virtual std::string id() const = 0;
    /// The wrapper that executes this handler.
    virtual HandlerWrapper* get_native_handler() = 0;

    /// Values of the message being handled, by key.
    const std::map<std::string, std::string>& get_map() const;
    /// Replaces the values of the message being handled.
    void set_map(const std::map<std::string, std::string>& values);

protected:
    /// Written by the wrapper on the receive loop's thread before the handler runs.
    std::map<std::string, std::string> map;
};

} // namespace protocol
} // namespace zeph
