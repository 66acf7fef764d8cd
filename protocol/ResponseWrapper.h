#pragma once

#include <memory>
#include <string>
#include <thread>

namespace zeph {
namespace protocol {

class Handler;

/// Receives replies and incoming requests, and reads a reply's values.
class ResponseWrapper {
public:
    virtual ~ResponseWrapper() = default;

    /// Registers a handler for incoming requests of its id; the first of an id wins.
    virtual void register_request_handler(std::shared_ptr<Handler> handler) = 0;
    /// The response group as JSON text with a final line feed, or the empty text.
    virtual std::string to_json() const = 0;
    /// Sends the response group.
    virtual bool send() = 0;
    /// Runs the receive loop (flags 15); the accepted reply's item code, or -1. Throws
    /// formatter::resolver::commun::UnfitReply when the peer answers with a message of the
    /// awaited transaction's id that fits none of its messages.
    virtual int receive() = 0;
    /// Runs the receive loop with the given flags; throws like receive() when they include the
    /// reply bit (8).
    virtual int receive_specific(int flags) = 0;
    /// Ends the receive loop that runs on `thread`; callable from any thread.
    virtual void receive_cancel(const std::thread::id& thread) = 0;
    /// The string value of `key` in the response group.
    virtual std::string get_string(const std::string& key) const = 0;
    /// The int value of `key` in the response group.
    virtual int get_int(const std::string& key) const = 0;
};

} // namespace protocol
} // namespace zeph
