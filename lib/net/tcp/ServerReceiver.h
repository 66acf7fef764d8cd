#pragma once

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
    // Queues a complete body, tells the consumer and expects a header again.
    void deliver(const Packet& body);
    void notify_notifier();

    Packets chunks;
    bool header_expected = true;
    std::size_t expected = 0;
    std::size_t available = 0;
    std::array<char, buffer_size> buffer;
    // 1: no read in flight; 0: the receive chain runs.
    boost::interprocess::interprocess_semaphore end{1};
    // True while the chain runs; makes arming and ending move the end semaphore once each.
    std::atomic<bool> running{false};
};

} // namespace tcp
} // namespace net
} // namespace lib
