#pragma once

#include <memory>

#include "formatter/resolver/connection/TCPServer.h"
#include "protocol/Connection.h"

namespace zeph {
namespace protocol {
namespace connection {

/// The program session's connection to its one client, over the accepted connection's adapter.
class ServerConnection : public zeph::protocol::Connection {
public:
    /// No connection.
    ServerConnection() = default;
    /// Handle on the adapter of an accepted connection.
    explicit ServerConnection(std::shared_ptr<formatter::resolver::connection::TCPServer> tcp_server);
    ServerConnection(const ServerConnection&) = default;
    ServerConnection& operator=(const ServerConnection&) = default;
    ~ServerConnection() override = default;

    /// The adapter seen through its concrete type.
    std::shared_ptr<formatter::resolver::connection::TCPServer> get_tcp_server() const;

private:
    std::shared_ptr<formatter::resolver::connection::TCPServer> tcp_server;
};

} // namespace connection
} // namespace protocol
} // namespace zeph
