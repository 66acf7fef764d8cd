#pragma once

#include "lib/net/Packet.h"

namespace lib {
namespace net {

/// Sending side of a connection.
class Sender {
public:
    virtual ~Sender() = default;

    /// Writes one framed body; true when header and body were written completely.
    virtual bool send(const Packet& packet) = 0;
};

} // namespace net
} // namespace lib
