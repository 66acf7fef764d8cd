#pragma once

#include "lib/net/Sender.h"
#include "lib/net/tcp/ServerVirtualHandler.h"

#include <memory>
#include <mutex>

namespace lib {
namespace net {
namespace tcp {

/// Writes one framed message at a time to a connection with blocking writes.
class ServerSender : public lib::net::Sender, public ServerVirtualHandler {
public:
    /// Sends on `connection`.
    explicit ServerSender(std::weak_ptr<Connection> connection);
    ~ServerSender() override = default;

    /// Writes header and body on the caller's thread, waiting as long as the peer does not read;
    /// concurrent calls are serialised, so bodies never interleave. False when the connection is
    /// gone or closed (also by a close from another thread during the write), the body is over
    /// the size limit or a write failed.
    bool send(const Packet& packet) override;

private:
    // Held for the whole write of one message; any thread that sends.
    std::mutex mutex;
};

} // namespace tcp
} // namespace net
} // namespace lib
