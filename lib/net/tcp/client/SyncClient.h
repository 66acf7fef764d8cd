#pragma once

#include "lib/Waiter.h"
#include "lib/net/tcp/Client.h"

#include <memory>
#include <optional>

namespace lib {
namespace net {
namespace tcp {
namespace client {

/// A client whose receive blocks until a body has arrived, the link has ended or a cancel came.
class SyncClient : public lib::net::tcp::Client {
public:
    /// A client for `endpoint` whose receiver notifies the client's waiter.
    explicit SyncClient(const boost::asio::ip::tcp::endpoint& endpoint);
    ~SyncClient() override = default;

    /// Blocks without a time-out until one notification is there, then takes the oldest body
    /// (nothing when the notification carried none: the link ended or a cancel came).
    std::optional<lib::net::Packet> receive() override;
    /// Wakes one blocked (or the next) receive. Any thread.
    virtual void cancel_receive();

private:
    /// Counts the receiver's notifications (one per body, one at the end) and the cancels.
    std::shared_ptr<lib::Waiter> waiter;
};

} // namespace client
} // namespace tcp
} // namespace net
} // namespace lib
