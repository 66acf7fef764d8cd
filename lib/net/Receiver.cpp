#include "lib/net/Receiver.h"

namespace lib {
namespace net {

Receiver::Receiver(std::shared_ptr<Packets> packets) : packets(std::move(packets)) {}

std::shared_ptr<Packets> Receiver::get_packets()
{
    return packets;
}

void Receiver::push_packet(const Packet& packet)
{
    packets->push(packet);
}

} // namespace net
} // namespace lib
