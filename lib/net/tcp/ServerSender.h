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

    /// Writes header and body on the caller's thread; concurrent calls are serialised, so bodies
    /// never interleave. False when the connection is gone, the body is over the size limit or a
    /// write failed.
    bool send(const Packet& packet) override;

private:
    std::mutex mutex;
};

} // namespace tcp
} // namespace net
} // namespace lib
