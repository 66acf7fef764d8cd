#pragma once

#include <atomic>
#include <memory>
#include <string>

#include <boost/asio/ip/tcp.hpp>

#include "lib/net/tcp/Server.h"

namespace zeph {

/// The program's loopback TCP server: posts the start-up semaphore, then listens for the client.
class Server : public lib::net::tcp::Server {
public:
    /// Listens on `endpoint` once started; accepted connections go into `queue`.
    Server(const boost::asio::ip::tcp::endpoint& endpoint, std::shared_ptr<ConnectionQueue> queue,
           const lib::net::tcp::ServerOptions& options);
    ~Server() override = default;

    /// Posts the start-up semaphore of `address` and `port`, then listens and runs the network
    /// loop on the calling thread (the server thread) until stop(). The semaphore's name is
    /// removed when this returns. Throws "No notifier. Could not start server." without a live
    /// notifier.
    void start() override;

    /// True once start() has returned without ever listening (the port could not be bound, or
    /// the socket not set up). Any thread.
    bool listen_failed() const { return failed.load(); }

    /// Text of the endpoint's IP address.
    const std::string address;
    /// The endpoint's port.
    const unsigned port;

private:
    std::atomic<bool> failed{false};
};

} // namespace zeph
