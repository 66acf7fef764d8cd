/*
 * Cuts up to n bytes from the front of a chunk queue into one new body, joining chunks and
 * splitting the last one where needed. The whole cut runs under the queue's mutex, and
 * front_offset carries the position in a split chunk over to the next call.
 */
#include "lib/net/PacketHelper.h"

namespace lib {
namespace net {

Packet PacketHelper::merge_and_clean(Packets& chunks, std::size_t n)
{
    std::lock_guard<std::mutex> lock(chunks.mutex);
    auto body = std::make_shared<Packet::buffer_type>();
    body->reserve(n);
    while (!chunks.items.empty()) {
        const Packet& front = chunks.items.front();
        const std::size_t front_size = front.data ? front.data->size() : 0;
        const std::size_t left = front_size - chunks.front_offset;
        // Tested before the body size, so used-up or empty chunks at the front are dropped even
        // when the body is already full.
        if (left == 0) {
            chunks.items.pop_front();
            chunks.front_offset = 0;
            continue;
        }
        if (body->size() == n)
            break;
        // With chunks of 3 and 5 bytes and n = 4, the first is taken whole, then 1 byte of the
        // second, leaving front_offset at 1.
        const std::size_t needed = n - body->size();
        const char* begin = front.data->data() + chunks.front_offset;
        if (left > needed) {
            // The rest of the chunk stays queued; only the offset moves, nothing is shifted.
            body->insert(body->end(), begin, begin + needed);
            chunks.front_offset += needed;
        } else {
            body->insert(body->end(), begin, begin + left);
            chunks.items.pop_front();
            chunks.front_offset = 0;
        }
    }
    return Packet(body);
}

} // namespace net
} // namespace lib
