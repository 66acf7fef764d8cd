#pragma once

#include "formatter/resolver/ClientConnection.h"
#include "lib/net/tcp/client/SyncClient.h"

#include <boost/asio/ip/tcp.hpp>

#include <memory>
#include <string>

namespace formatter {
namespace resolver {
namespace connection {

/// Message connection over the client library's TCP client: one packet per message body.
class TCPClient : public ClientConnection {
public:
    /// A connection to `endpoint`; nothing is connected yet.
    explicit TCPClient(const boost::asio::ip::tcp::endpoint& endpoint);
    ~TCPClient() override = default;

    /// A new connection to `address` (IPv4 or IPv6 text) and `port`.
    /// Throws boost::system::system_error for a text that is no IP address.
    static std::shared_ptr<TCPClient> create(const std::string& address, unsigned short port);

    /// Whether the link can still deliver messages: the TCP connection is open, or bodies that
    /// arrived before the program closed it are still queued. Any thread.
    bool is_valid() override;
    /// Whether the TCP connection is open. Any thread.
    bool is_connected();
    /// Writes one message body on the caller's thread; false, with a log line, when not connected.
    bool send(const lib::types::MyVectorBasic<char>& body) override;
    /// Same as disconnect().
    void close() override;
    /// Blocks until a body has arrived (returned), or the link ended or a cancel came (empty).
    std::shared_ptr<lib::types::MyVectorBasic<char>> receive() override;
    /// Wakes one blocked (or the next) receive. Any thread.
    void cancel_receive() override;
    /// Connects once (blocking); true on success.
    bool connect() override;
    /// Closes the link and joins its I/O thread; true when it was open and closed cleanly.
    bool disconnect() override;

private:
    std::shared_ptr<lib::net::tcp::client::SyncClient> client;
};

} // namespace connection
} // namespace resolver
} // namespace formatter
