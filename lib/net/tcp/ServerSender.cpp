#include "lib/net/tcp/ServerSender.h"

#include "lib/log/Log.h"
#include "lib/net/PacketHeader.h"
#include "lib/net/tcp/Connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

namespace lib {
namespace net {
namespace tcp {

using lib::log::Log;

namespace {

// The longest a send waiting for room in the socket goes without looking for a close. A close
// normally wakes it at once (its shutdown makes the socket writable, and the write then fails);
// this only bounds the wait should that wake-up be missed.
constexpr std::chrono::milliseconds write_wait_slice{100};

// Writes every byte of `parts` to the socket, waiting for room until `closed()` says the
// connection was closed. Returns the bytes written: all of them on success, fewer on failure.
template <class ClosedCheck>
std::size_t write_all(int descriptor, iovec* parts, int count, ClosedCheck closed)
{
    std::size_t written = 0;
    while (count > 0 && parts->iov_len == 0) {
        ++parts;
        --count;
    }
    while (count > 0) {
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = static_cast<std::size_t>(count);
        // Never blocking in the system: the wait below looks for a close between attempts.
        const ssize_t sent = ::sendmsg(descriptor, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            written += static_cast<std::size_t>(sent);
            std::size_t left = static_cast<std::size_t>(sent);
            while (count > 0 && left >= parts->iov_len) {
                left -= parts->iov_len;
                ++parts;
                --count;
            }
            if (count > 0) {
                parts->iov_base = static_cast<char*>(parts->iov_base) + left;
                parts->iov_len -= left;
            }
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (closed())
                break;
            pollfd wait{descriptor, POLLOUT, 0};
            ::poll(&wait, 1, static_cast<int>(write_wait_slice.count()));
            continue;
        }
        break;
    }
    return written;
}

} // namespace

ServerSender::ServerSender(std::weak_ptr<Connection> connection) : ServerVirtualHandler(std::move(connection)) {}

bool ServerSender::send(const Packet& packet)
{
    // Serialises the senders of this connection, so bodies never interleave. The connection's
    // own mutex is taken only to claim the socket: a send that waits for the peer must not stop
    // receiving, closing or is_connected() on other threads.
    std::lock_guard<std::mutex> lock(mutex);
    std::shared_ptr<Connection> served = connection.lock();
    if (!served)
        return false;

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

    int descriptor = -1;
    std::uint64_t closes_seen = 0;
    if (!served->begin_write(descriptor, closes_seen)) {
        Log::log(Log::ERROR, "%s: Could not send packet header", "send");
        return false;
    }
    // Header and body go out in one gathered write, so the small header never waits for an
    // acknowledgement on its own (Nagle) before the body follows.
    iovec parts[2] = {{wire, sizeof wire}, {length != 0 ? body->data() : nullptr, length}};
    const std::size_t written =
        write_all(descriptor, parts, 2, [&] { return served->closed_since(closes_seen); });
    served->end_write();
    if (written < sizeof wire + length) {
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
