#pragma once

#include "lib/net/tcp/Connection.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

#include <memory>

namespace lib {
namespace net {
namespace tcp {

/// A TCP connection of the client side: opens its socket and connects it to the server.
class ClientConnection : public Connection {
public:
    /// A connection whose socket lives on `task`'s event loop; nothing is connected yet.
    explicit ClientConnection(std::shared_ptr<IOServiceTask> task);
    ~ClientConnection() override = default;

    /// Opens the socket for the endpoint's family and connects it, blocking, without a time-out,
    /// then turns off the send delay (TCP_NODELAY). Any error closes the connection and is
    /// handed back in `error`. Any thread.
    void connect(boost::asio::ip::tcp::endpoint& endpoint, boost::system::error_code& error);
};

} // namespace tcp
} // namespace net
} // namespace lib
