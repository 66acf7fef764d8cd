#pragma once

#include "formatter/resolver/Connection.h"
#include "formatter/resolver/connection/WaiterNotifier.h"
#include "lib/net/tcp/Connection.h"

#include <memory>

namespace formatter {
namespace resolver {
namespace connection {

/// The program's message connection over an accepted TCP connection.
class TCPServer : public Connection {
public:
    /// Installs the wake-up counter as the receiver's notifier and arms the receive chain.
    explicit TCPServer(std::shared_ptr<lib::net::tcp::Connection> tcp_connection);
    /// Closes the connection and waits for the receive chain's last handler. Must not run on the
    /// network thread, and the network loop must still run (or the chain must have ended).
    ~TCPServer() override;
    TCPServer(const TCPServer&) = delete;
    TCPServer& operator=(const TCPServer&) = delete;

    /// Attaches the notifier told when the link is found lost; call once, before any loop runs.
    void set_notifier(std::weak_ptr<lib::Notifier> notifier);

    bool is_valid() override;
    bool send(const lib::types::MyVectorBasic<char>& body) override;
    void close() override;
    std::shared_ptr<lib::types::MyVectorBasic<char>> receive() override;
    void cancel_receive() override;

private:
    std::shared_ptr<WaiterNotifier> waiter_notifier;
    std::shared_ptr<lib::net::tcp::Connection> tcp_connection;
};

} // namespace connection
} // namespace resolver
} // namespace formatter
