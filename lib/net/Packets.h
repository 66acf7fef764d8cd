#pragma once

#include "lib/net/Packet.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

namespace lib {
namespace net {

/// A locked FIFO of packets; each operation takes the mutex once.
class Packets {
public:
    Packets() = default;
    virtual ~Packets() = default;
    Packets(const Packets&) = delete;
    Packets& operator=(const Packets&) = delete;

    /// Appends at the back.
    void push(const Packet& packet);
    /// Appends at the back, then drops the oldest packets while more than `max_count` packets or
    /// more than `max_bytes` bytes are queued; the packet just appended is always kept.
    /// Returns the sizes of the dropped packets, oldest first.
    std::vector<std::size_t> push_bounded(const Packet& packet, std::size_t max_count, std::size_t max_bytes);
    /// Removes and returns the front packet; throws std::out_of_range when empty.
    Packet pop();
    /// Moves the front packet into `packet` when there is one.
    bool try_pop(Packet& packet);
    /// True when no packet is queued.
    bool empty();
    /// Number of queued packets.
    std::size_t size();

private:
    // PacketHelper cuts bytes off the front chunk; it moves front_offset instead of erasing them.
    friend class PacketHelper;

    std::deque<Packet> items;
    std::size_t front_offset = 0;
    std::mutex mutex;
};

} // namespace net
} // namespace lib
