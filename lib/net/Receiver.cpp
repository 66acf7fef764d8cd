#include "lib/net/Receiver.h"

#include "lib/log/Log.h"

namespace lib {
namespace net {

Receiver::Receiver(std::shared_ptr<Packets> packets) : packets(std::move(packets)) {}

std::shared_ptr<Packets> Receiver::get_packets()
{
    return packets;
}

constexpr std::size_t Receiver::max_queued_bodies;
constexpr std::size_t Receiver::max_queued_bytes;

void Receiver::push_packet(const Packet& packet)
{
    // Runs on the event-loop thread; reading goes on whatever the queue holds.
    for (std::size_t size : packets->push_bounded(packet, max_queued_bodies, max_queued_bytes))
        lib::log::Log::log(lib::log::Log::ERROR, "%s: Too many unread messages are waiting, dropping the oldest (%zu bytes)",
                           "push_packet", size);
}

} // namespace net
} // namespace lib
