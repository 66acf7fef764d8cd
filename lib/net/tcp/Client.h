#pragma once

#include "lib/net/IOServiceTask.h"
#include "lib/net/Packet.h"
#include "lib/net/tcp/ClientConnection.h"
#include "lib/thread/TaskAssigner.h"

#include <boost/asio/ip/tcp.hpp>

#include <memory>
#include <mutex>
#include <optional>

namespace lib {
namespace net {
namespace tcp {

/// The client side of one loopback TCP link: an outgoing connection whose receive handlers
/// run on the single thread of the client's own pool.
class Client {
public:
    /// A client for `endpoint`; nothing is connected yet and no thread runs.
    explicit Client(const boost::asio::ip::tcp::endpoint& endpoint);
    /// Closes a connection that is still open and stops and joins the I/O thread, so that no
    /// thread outlives the client.
    virtual ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    /// Writes one framed packet on the caller's thread; false when it could not be written.
    virtual bool send(const lib::net::Packet& packet);
    /// The oldest complete body received, or nothing when none is queued; never blocks.
    virtual std::optional<lib::net::Packet> receive();
    /// Connects (blocking) and starts the I/O thread; false, with a log line, on failure.
    virtual bool connect();
    /// Closes the connection and stops and joins the I/O thread; true when it was open and
    /// closed without error.
    virtual bool disconnect();

    /// Whether the socket is open. Any thread.
    bool is_connected();
    /// Whether received bodies wait in the queue (also after the link has closed). Any thread.
    bool has_received();
    /// Arms the first read and hands the event loop to the pool's thread.
    void start_connection_handlers();
    /// Stops and joins the pool's thread.
    void stop_connection_handlers();

protected:
    /// The connection, for subclasses that attach to its receiver.
    std::shared_ptr<ClientConnection> get_connection() const { return connection; }

private:
    // Closes the socket, lets the receive chain finish on the I/O thread, then joins that thread.
    bool shut_down(boost::system::error_code& error);

    /// Serialises connect, disconnect and the popping of received bodies.
    std::mutex mutex;
    /// The event loop; runs on the pool's thread while connected.
    std::shared_ptr<lib::net::IOServiceTask> io_task;
    /// One-thread pool that runs `io_task`.
    lib::thread::TaskAssigner assigner;
    std::shared_ptr<ClientConnection> connection;
    boost::asio::ip::tcp::endpoint endpoint;
};

} // namespace tcp
} // namespace net
} // namespace lib
