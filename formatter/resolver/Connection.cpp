/*
 * Gives each connection receive-loop state of its own, which neither copying nor assignment shares
 * or transfers.
 */
#include "formatter/resolver/Connection.h"

#include "formatter/resolver/commun/ForwardPacket.h"

namespace formatter {
namespace resolver {

Connection::Connection() : loops(std::make_unique<commun::ForwardPacket>()) {}

Connection::Connection(const Connection&) : Connection() {}

Connection& Connection::operator=(const Connection&)
{
    return *this;
}

// Defined here because destroying the unique_ptr needs the complete ForwardPacket, which the
// header only declares.
Connection::~Connection() = default;

commun::ForwardPacket& Connection::forward_packet() const
{
    return *loops;
}

} // namespace resolver
} // namespace formatter
