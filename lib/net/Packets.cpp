/*
 * Queues packets in a deque behind one mutex. front_offset belongs to the current front packet, so
 * each removal sets it back to 0; otherwise the next packet would lose its first bytes in a later
 * cut.
 */
#include "lib/net/Packets.h"

#include <stdexcept>

namespace lib {
namespace net {

void Packets::push(const Packet& packet)
{
    std::lock_guard<std::mutex> lock(mutex);
    items.push_back(packet);
}

std::vector<std::size_t> Packets::push_bounded(const Packet& packet, std::size_t max_count, std::size_t max_bytes)
{
    std::lock_guard<std::mutex> lock(mutex);
    items.push_back(packet);
    // Summed afresh on each call, so no running total has to follow the removals made elsewhere.
    std::size_t bytes = 0;
    for (const Packet& item : items)
        bytes += item.data->size();
    std::vector<std::size_t> dropped;
    // With 40, 30 and 50 bytes queued and max_bytes at 90, the total of 120 is too high; dropping
    // the 40 leaves 80 and ends the loop.
    while (items.size() > 1 && (items.size() > max_count || bytes > max_bytes)) {
        const std::size_t size = items.front().data->size();
        dropped.push_back(size);
        bytes -= size;
        items.pop_front();
        front_offset = 0;
    }
    return dropped;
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
    // Test and removal share one lock, so no other thread can drain the queue in between, as it
    // could between empty() and pop().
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
