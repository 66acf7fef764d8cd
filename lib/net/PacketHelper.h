#pragma once

#include "lib/net/Packet.h"
#include "lib/net/Packets.h"

#include <cstddef>

namespace lib {
namespace net {

/// Helpers on chunk queues.
class PacketHelper {
public:
    /// Takes n bytes from the front of a chunk queue (fewer if the queue runs dry).
    static Packet merge_and_clean(Packets& chunks, std::size_t n);

    PacketHelper() = delete;
};

} // namespace net
} // namespace lib
