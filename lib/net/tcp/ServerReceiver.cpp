#include "lib/net/tcp/ServerReceiver.h"

#include "lib/log/Log.h"
#include "lib/net/PacketHeader.h"
#include "lib/net/tcp/Connection.h"

#include <boost/asio/buffer.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <algorithm>

namespace lib {
namespace net {
namespace tcp {

using lib::log::Log;

ServerReceiver::ServerReceiver(std::shared_ptr<Packets> packets, std::weak_ptr<Connection> connection)
    : Receiver(std::move(packets)), ServerVirtualHandler(std::move(connection))
{
}

std::shared_ptr<Packets> ServerReceiver::get_packets()
{
    return packets;
}

void ServerReceiver::async_receive()
{
    add_async_operation();
}

void ServerReceiver::async_wait_for_end()
{
    // Gives the unit straight back so that the end stays visible to later calls.
    end.wait();
    end.post();
}

bool ServerReceiver::async_wait_for_end(std::chrono::milliseconds timeout)
{
    const auto deadline = boost::posix_time::microsec_clock::universal_time() +
                          boost::posix_time::milliseconds(timeout.count());
    if (!end.timed_wait(deadline))
        return false;
    end.post();
    return true;
}

void ServerReceiver::add_async_operation()
{
    std::shared_ptr<Connection> served = connection.lock();
    if (!served) {
        Log::log(Log::INFO, "%s: NO CONNECTION", "add_async_operation");
        if (running.exchange(false))
            end.post();
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(*served->mutex);
        if (served->socket->is_open()) {
            if (!running.exchange(true))
                end.try_wait();
            // The handler holds the receiver, so a completion that arrives after the connection's
            // owner dropped it still finds a live object.
            auto self = shared_from_this();
            served->socket->async_receive(boost::asio::buffer(buffer), 0,
                                          [self](const boost::system::error_code& ec, std::size_t bytes) {
                                              self->receive_handler(ec, bytes);
                                          });
            return;
        }
    }
    // Closed meanwhile (by another thread): nothing more can arrive.
    end_receiving(0);
}

void ServerReceiver::connection_closed()
{
    // The socket is closed, so no handler will touch the connection again; the end is marked
    // now rather than when the loop runs the cancelled read, which it may never do once stopped.
    if (running.exchange(false))
        end.post();
}

void ServerReceiver::receive_handler(const boost::system::error_code& ec, std::size_t bytes)
{
    if (ec) {
        end_receiving(bytes);
        return;
    }
    Log::log(Log::INFO, "%s: Receiving %i", "receive_handler", static_cast<int>(bytes));
    // The read's bytes go straight into the unit they belong to (header or body), so a body
    // made of many small reads is one buffer, not one heap chunk per read.
    const char* at = buffer.data();
    std::size_t left = bytes;
    while (left != 0) {
        if (header_expected)
            expected = PacketHeader::length;
        const std::size_t gathered = header_expected ? header_filled : body->size();
        Log::log(Log::INFO, "%s: Bytes received %llu / %llu", "receive_handler",
                 static_cast<unsigned long long>(gathered + left), static_cast<unsigned long long>(expected));
        const std::size_t taken = std::min(left, expected - gathered);
        if (header_expected) {
            std::copy(at, at + taken, header_bytes.begin() + static_cast<std::ptrdiff_t>(header_filled));
            header_filled += taken;
        } else {
            append_to_body(at, taken);
        }
        at += taken;
        left -= taken;
        if (gathered + taken < expected)
            break;
        Log::log(Log::INFO, "%s: Receiving BYTES FOR RECEIVE %llu", "receive_handler",
                 static_cast<unsigned long long>(expected));

        if (!header_expected) {
            deliver(Packet(std::move(body)));
            continue;
        }

        const PacketHeader header = PacketHeader::decode(header_bytes.data());
        header_filled = 0;
        Log::log(Log::INFO, "%s: Header size: %llu ", "receive_handler", static_cast<unsigned long long>(header.size));
        if (header.size > PacketHeader::max_body_size) {
            // Any local peer can announce any length; buffering towards it would exhaust memory.
            Log::log(Log::ERROR, "%s: Announced body of %llu bytes exceeds the limit of %llu bytes, closing connection",
                     "receive_handler", static_cast<unsigned long long>(header.size),
                     static_cast<unsigned long long>(PacketHeader::max_body_size));
            end_receiving(bytes);
            return;
        }
        expected = static_cast<std::size_t>(header.size);
        header_expected = false;
        if (expected == 0) {
            // An empty body is complete at once, even when no further byte is there.
            Log::log(Log::INFO, "%s: Receiving BYTES FOR RECEIVE %i", "receive_handler", 0);
            deliver(Packet());
            continue;
        }
        body = std::make_shared<Packet::buffer_type>();
        body->reserve(std::min(expected, body_reserve_step));
    }
    add_async_operation();
}

void ServerReceiver::append_to_body(const char* from, std::size_t count)
{
    const std::size_t needed = body->size() + count;
    if (needed > body->capacity())
        body->reserve(std::min(expected, std::max(needed, 2 * body->capacity())));
    body->insert(body->end(), from, from + count);
}

void ServerReceiver::deliver(const Packet& complete)
{
    push_packet(complete);
    Log::log(Log::INFO, "%s: Notify will be called", "receive_handler");
    notify_notifier();
    header_expected = true;
    body.reset();
}

void ServerReceiver::end_receiving(std::size_t bytes)
{
    if (std::shared_ptr<Connection> served = connection.lock())
        served->close();
    // Bytes of a message cut off by the end of the stream are dropped.
    body.reset();
    header_filled = 0;
    header_expected = true;
    expected = 0;
    if (running.exchange(false))
        end.post();
    notify_notifier();
    Log::log(Log::INFO, "%s: Connection closed. %i", "receive_handler", static_cast<int>(bytes));
}

void ServerReceiver::notify_notifier()
{
    if (std::shared_ptr<lib::Notifier> consumer = notifier.lock())
        consumer->notify();
    else
        Log::log(Log::INFO, "%s: Cannot call notifier. No notifier found", "notify_notifier");
}

} // namespace tcp
} // namespace net
} // namespace lib
