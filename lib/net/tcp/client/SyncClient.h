#pragma once

#include "lib/Waiter.h"
#include "lib/net/tcp/Client.h"

#include <chrono>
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

    /// Blocks until one notification is there or the link is closed, then takes the oldest body
    /// (nothing when there is none: the link ended or a cancel came).
    std::optional<lib::net::Packet> receive() override;
    /// How often a blocked receive looks whether the link has been closed.
    static constexpr std::chrono::milliseconds closed_check_slice{100};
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
