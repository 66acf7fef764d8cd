#pragma once

#include "lib/Notifier.h"
#include "lib/net/IOServiceTask.h"
#include "lib/net/tcp/Connection.h"
#include "lib/net/tcp/ServerOptions.h"
#include "lib/structure/Queue.h"
#include "lib/thread/Task.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

#include <memory>
#include <mutex>

namespace lib {
namespace net {
namespace tcp {

/// A task that listens on one endpoint, queues each accepted connection and notifies.
/// The accept handler, the notifier and every accepted connection's receive handlers run on the
/// thread that calls start().
class Server : public lib::thread::Task {
public:
    using ConnectionQueue = lib::structure::Queue<std::shared_ptr<Connection>>;

    /// Listens on `endpoint` once started, pushing accepted connections into `connections`.
    Server(const boost::asio::ip::tcp::endpoint& endpoint, std::shared_ptr<ConnectionQueue> connections,
           const ServerOptions& options);
    /// Releases the members without stopping anything; the acceptor closes with it.
    ~Server() override;

    /// Sets up the listening socket and runs the event loop on the calling thread until stop().
    /// Throws std::runtime_error "No notifier. Could not start server." without a live notifier.
    void start() override;
    /// Closes the listening socket and stops the event loop. Any thread.
    void stop() override;

    /// Completion of an accept; event-loop thread.
    void handle_accept(const boost::system::error_code& ec);
    /// Starts the next asynchronous accept.
    void add_async_operation();

    /// The endpoint the server listens on (with the port the system chose for port 0), or the
    /// configured endpoint while it is not listening.
    boost::asio::ip::tcp::endpoint local_endpoint();
    /// True once start() has set up the listening socket and until stop().
    bool is_listening();

    /// Told once per accepted connection; assign before start().
    std::weak_ptr<lib::Notifier> notifier;

protected:
    ServerOptions options;
    std::shared_ptr<IOServiceTask> io_service_task;
    std::shared_ptr<ConnectionQueue> connections;
    boost::asio::ip::tcp::acceptor acceptor;
    boost::asio::ip::tcp::endpoint endpoint;
    std::shared_ptr<Connection> pending;
    bool started = false;
    std::recursive_mutex mutex;
    // Accept handlers hold this weakly: one that the loop runs after the server is gone does nothing.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

} // namespace tcp
} // namespace net
} // namespace lib
