#pragma once

#include "lib/Notifier.h"
#include "lib/net/Packet.h"
#include "lib/net/Packets.h"

#include <cstddef>
#include <memory>

namespace lib {
namespace net {

/// Receiving side of a connection: a queue of complete bodies and the notifier told about them.
class Receiver {
public:
    /// Receives into `packets`.
    explicit Receiver(std::shared_ptr<Packets> packets);
    virtual ~Receiver() = default;

    /// The queue of complete message bodies.
    virtual std::shared_ptr<Packets> get_packets();
    /// Arms the receive chain.
    virtual void async_receive() = 0;
    /// Blocks until the receive chain has ended; returns at once if it was never armed.
    virtual void async_wait_for_end() = 0;

    /// Appends a complete body to the queue. While more than `max_queued_bodies` bodies or more
    /// than `max_queued_bytes` bytes wait unread, the oldest is dropped with an ERROR line, so a
    /// peer that floods the link cannot grow the process without bound; the newest is always kept.
    void push_packet(const Packet& packet);

    /// Most bodies that may wait unread in the queue.
    static constexpr std::size_t max_queued_bodies = 1024;
    /// Most bytes that the bodies waiting unread may hold together.
    static constexpr std::size_t max_queued_bytes = std::size_t(64) << 20;

    /// The complete message bodies, oldest first.
    std::shared_ptr<Packets> packets;
    /// Told once per complete body and once when receiving ends. Set it before async_receive();
    /// it is read on the event-loop thread.
    std::weak_ptr<lib::Notifier> notifier;
};

} // namespace net
} // namespace lib
