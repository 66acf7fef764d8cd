#pragma once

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

    /// Text of the endpoint's IP address.
    const std::string address;
    /// The endpoint's port.
    const unsigned port;
};

} // namespace zeph
