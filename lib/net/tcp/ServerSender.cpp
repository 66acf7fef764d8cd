#include "lib/net/tcp/ServerSender.h"

#include "lib/log/Log.h"
#include "lib/net/PacketHeader.h"
#include "lib/net/tcp/Connection.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/write.hpp>

#include <array>

namespace lib {
namespace net {
namespace tcp {

using lib::log::Log;

ServerSender::ServerSender(std::weak_ptr<Connection> connection) : ServerVirtualHandler(std::move(connection)) {}

bool ServerSender::send(const Packet& packet)
{
    // Lock order: this sender's mutex, then the connection's.
    std::lock_guard<std::mutex> lock(mutex);
    std::shared_ptr<Connection> served = connection.lock();
    if (!served)
        return false;
    std::lock_guard<std::recursive_mutex> connection_lock(*served->mutex);

    // The packet keeps its bytes alive for the whole write; no copy is needed.
    const std::shared_ptr<Packet::buffer_type> body = packet.data;
    const std::size_t length = body ? body->size() : 0;
    if (length > PacketHeader::max_body_size) {
        // The peer would refuse it and drop the link; refusing here keeps the stream usable.
        Log::log(Log::ERROR, "%s: Packet of %llu bytes exceeds the limit of %llu bytes, not sent", "send",
                 static_cast<unsigned long long>(length), static_cast<unsigned long long>(PacketHeader::max_body_size));
        return false;
    }

    PacketHeader header;
    header.size = length;
    header.reserved = 0;
    unsigned char wire[PacketHeader::length];
    header.encode(wire);
    Log::log(Log::ERROR, "%s: Sending data size: %llu, %llu", "send", static_cast<unsigned long long>(length),
             static_cast<unsigned long long>(length));

    // Header and body go out in one gathered write, so the small header never waits for an
    // acknowledgement on its own (Nagle) before the body follows.
    const std::array<boost::asio::const_buffer, 2> parts{
        boost::asio::buffer(wire, sizeof wire),
        boost::asio::buffer(length != 0 ? body->data() : nullptr, length)};
    boost::system::error_code ec;
    const std::size_t written = boost::asio::write(*served->socket, parts, ec);
    if (ec) {
        if (written < sizeof wire)
            Log::log(Log::ERROR, "%s: Could not send packet header", "send");
        else
            Log::log(Log::ERROR, "%s: ServerSender error while sending packet", "send");
        return false;
    }
    return true;
}

} // namespace tcp
} // namespace net
} // namespace lib
