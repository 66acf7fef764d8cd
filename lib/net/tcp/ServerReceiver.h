#pragma once

#include "lib/net/PacketHeader.h"
#include "lib/net/Packets.h"
#include "lib/net/Receiver.h"
#include "lib/net/tcp/ServerVirtualHandler.h"

#include <boost/interprocess/sync/interprocess_semaphore.hpp>
#include <boost/system/error_code.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>

namespace lib {
namespace net {
namespace tcp {

/// Reads a connection's stream asynchronously and cuts it into message bodies.
/// Its handlers run on the thread that runs the connection's IOServiceTask.
class ServerReceiver : public lib::net::Receiver,
                       public ServerVirtualHandler,
                       public std::enable_shared_from_this<ServerReceiver> {
public:
    /// Bytes asked for by one read.
    static constexpr std::size_t buffer_size = 131072;
    /// Room reserved for a body when its header arrives (or its whole length when smaller); the
    /// buffer then doubles as bytes arrive, never beyond the announced length. A peer announcing
    /// a large body thus costs memory only as fast as it really sends.
    static constexpr std::size_t body_reserve_step = 1048576;

    /// Receives into `packets` from `connection`.
    ServerReceiver(std::shared_ptr<Packets> packets, std::weak_ptr<Connection> connection);
    ~ServerReceiver() override = default;

    /// The queue of complete message bodies.
    std::shared_ptr<Packets> get_packets() override;
    /// Arms the receive chain (one read in flight, re-armed after each read). Any thread.
    void async_receive() override;
    /// Blocks until the receive chain has ended (a read failed, or the connection was closed);
    /// at once if it was never armed. May be called more than once.
    void async_wait_for_end() override;
    /// Like async_wait_for_end() but gives up after `timeout`; true when the chain has ended.
    bool async_wait_for_end(std::chrono::milliseconds timeout);

private:
    friend class Connection;

    // Called by Connection::close() once the socket is closed.
    void connection_closed();
    void add_async_operation();
    void receive_handler(const boost::system::error_code& ec, std::size_t bytes);
    // Ends the chain: closes the connection, marks the end and tells the consumer.
    void end_receiving(std::size_t bytes);
    // Appends to the body under way, growing its buffer geometrically up to the announced size.
    void append_to_body(const char* from, std::size_t count);
    // Queues a complete body, tells the consumer and expects a header again.
    void deliver(const Packet& body);
    void notify_notifier();

    // The framing state below belongs to the event-loop thread (the handlers).
    // The header being gathered; header_filled bytes of it have arrived.
    std::array<unsigned char, PacketHeader::length> header_bytes{};
    std::size_t header_filled = 0;
    bool header_expected = true;
    // Length of the current unit: 16 for a header, else the announced body length.
    std::size_t expected = 0;
    // The body being gathered: a body costs about its own size while it arrives, whatever the
    // size of the reads it comes in.
    std::shared_ptr<Packet::buffer_type> body;
    std::array<char, buffer_size> buffer;
    // 1: no read in flight; 0: the receive chain runs.
    boost::interprocess::interprocess_semaphore end{1};
    // True while the chain runs; makes arming and ending move the end semaphore once each.
    std::atomic<bool> running{false};
};

} // namespace tcp
} // namespace net
} // namespace lib
