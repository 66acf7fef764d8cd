#pragma once

#include "lib/net/IOServiceTask.h"
#include "lib/net/Packets.h"
#include "lib/net/tcp/ServerReceiver.h"
#include "lib/net/tcp/ServerSender.h"
#include "lib/thread/Lockable.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace lib {
namespace net {
namespace tcp {

/// One TCP socket of either side of the link; always held by a shared pointer.
/// The recursive mutex of the Lockable base guards the socket, the receiver, the sender and the
/// arming of receives. It is never held while a send waits for the peer, so receiving, closing
/// and is_connected() go on during a send; a close ends a send in progress at once.
class Connection : public lib::thread::Lockable<std::recursive_mutex>,
                   public std::enable_shared_from_this<Connection> {
public:
    /// A connection whose socket lives on `task`'s event loop; the socket is not open yet
    /// (a server accepts into it, a client connects it).
    explicit Connection(std::shared_ptr<IOServiceTask> task);
    /// Wraps an already open socket, which must have been made on `task`'s event loop.
    Connection(std::shared_ptr<IOServiceTask> task, boost::asio::ip::tcp::socket&& open_socket);
    /// Releases the members; the socket closes with its last owner.
    virtual ~Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    /// True while the socket is open. Any thread.
    bool is_connected();
    /// Shuts the socket down both ways, drains and closes it; a closed connection stays closed.
    /// A send in progress fails at once; the socket is closed once that send has left it.
    void close(boost::system::error_code& ec);
    /// Same as close(ec) with the error dropped.
    void close();
    /// Reads and discards what the socket has buffered.
    void read_all_data_from_socket();

    /// The receiver, made on first use. Throws std::bad_weak_ptr unless owned by a shared pointer.
    std::shared_ptr<ServerReceiver> get_receiver();
    /// The sender, made on first use. Throws std::bad_weak_ptr unless owned by a shared pointer.
    std::shared_ptr<ServerSender> get_sender();
    /// The event loop task whose thread runs the receive handlers.
    std::shared_ptr<IOServiceTask> get_io_service_task() const { return task; }

    /// The socket, made on the task's event loop.
    std::shared_ptr<boost::asio::ip::tcp::socket> socket;

protected:
    friend class ServerSender;

    // A sender's claim on the open socket for one write: the descriptor it may write to and the
    // close count it saw. False when the socket is not open. Caller's thread.
    bool begin_write(int& descriptor, std::uint64_t& closes_seen);
    // Gives the claim back; a close waiting for the writers goes on.
    void end_write();
    // Whether a close has come since `closes_seen` was taken. Any thread.
    bool closed_since(std::uint64_t closes_seen);

    std::shared_ptr<IOServiceTask> task;
    std::shared_ptr<Packets> packets;
    std::shared_ptr<ServerReceiver> receiver;
    std::shared_ptr<ServerSender> sender;

private:
    // Writers on the socket and the closes so far; guarded by writers_mutex, not by the
    // recursive mutex, so that a writer never needs the latter while it writes.
    std::mutex writers_mutex;
    std::condition_variable writers_left;
    int writers = 0;
    std::uint64_t closes = 0;
};

} // namespace tcp
} // namespace net
} // namespace lib
