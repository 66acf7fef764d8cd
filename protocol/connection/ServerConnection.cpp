/*
 * Keeps one shared adapter both in the base connection and under its concrete type, so that
 * callers get the TCPServer back without a cast.
 */
#include "protocol/connection/ServerConnection.h"

namespace zeph {
namespace protocol {
namespace connection {

ServerConnection::ServerConnection(std::shared_ptr<formatter::resolver::connection::TCPServer> tcp_server)
    : zeph::protocol::Connection(tcp_server), tcp_server(tcp_server) {}

std::shared_ptr<formatter::resolver::connection::TCPServer> ServerConnection::get_tcp_server() const {
    return tcp_server;
}

} // namespace connection
} // namespace protocol
} // namespace zeph
