#pragma once

#include "lib/net/Packet.h"

#include <cstddef>
#include <deque>
#include <mutex>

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
