#include "lib/net/Packets.h"

#include <stdexcept>

namespace lib {
namespace net {

void Packets::push(const Packet& packet)
{
    std::lock_guard<std::mutex> lock(mutex);
    items.push_back(packet);
}

Packet Packets::pop()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (items.empty())
        throw std::out_of_range("Packets queue is empty");
    Packet packet = items.front();
    items.pop_front();
    front_offset = 0;
    return packet;
}

bool Packets::try_pop(Packet& packet)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (items.empty())
        return false;
    packet = items.front();
    items.pop_front();
    front_offset = 0;
    return true;
}

bool Packets::empty()
{
    std::lock_guard<std::mutex> lock(mutex);
    return items.empty();
}

std::size_t Packets::size()
{
    std::lock_guard<std::mutex> lock(mutex);
    return items.size();
}

} // namespace net
} // namespace lib
