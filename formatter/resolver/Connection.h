#pragma once

#include "lib/types/MyVectorBasic.h"

#include <memory>

namespace formatter {
namespace resolver {
namespace commun {
class ForwardPacket;
} // namespace commun

/// A message connection: whole message bodies in and out, a blocking receive that can be woken,
/// and a validity test. Implemented by the program's server adapter and the client library's
/// client connection.
class Connection {
public:
    Connection();
    /// A copy is a connection of its own: it gets fresh receive-loop state.
    Connection(const Connection&);
    /// Keeps this connection's receive-loop state.
    Connection& operator=(const Connection&);
    virtual ~Connection();

    /// True while the link can still deliver messages. Any thread.
    virtual bool is_valid() = 0;
    /// Writes one body as one framed packet; true when it was written. Any thread, also while
    /// another thread is blocked in receive().
    virtual bool send(const lib::types::MyVectorBasic<char>& body) = 0;
    /// Closes the link; a blocked receive() then returns once the transport has ended.
    virtual void close() = 0;
    /// Blocks until a wake-up is pending, then returns the next complete body, or an empty
    /// pointer when the wake-up came without a body (a cancel) or the link is lost. No time limit.
    virtual std::shared_ptr<lib::types::MyVectorBasic<char>> receive() = 0;
    /// Adds one wake-up, so that one blocked receive() (or, if none is blocked, the next) returns.
    virtual void cancel_receive() = 0;

    /// What the receive loops of this connection share (reader's turn, unused bodies, awaited
    /// replies). Any thread.
    commun::ForwardPacket& forward_packet() const;

private:
    std::unique_ptr<commun::ForwardPacket> loops;
};

} // namespace resolver
} // namespace formatter
