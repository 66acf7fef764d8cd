#pragma once

#include "formatter/resolver/connection/TCPClient.h"

#include <boost/asio/ip/tcp.hpp>

#include <string>

namespace zeph {
namespace protocol {
namespace connection {

/// The client library's connection to the browser host program: waits for the program's
/// start-up signal and retries its connect. Used on the caller's thread.
class TCPClient : public formatter::resolver::connection::TCPClient {
public:
    /// A client for `ip` (IPv4 or IPv6 text) and the low 16 bits of `port`.
    /// Throws boost::system::system_error for a text that is no IP address.
    TCPClient(const std::string& ip, unsigned int port);
    ~TCPClient() override = default;

    /// At most 5 attempts, each after a 20 ms pause; true at the first success.
    bool connect() override;
    /// Closes the link and joins its I/O thread; true when it was open and closed cleanly.
    bool disconnect() override;

    /// The address text as given.
    std::string get_ip() const;
    /// The 16-bit port.
    unsigned short get_port() const;
    /// Waits up to 10 s for the program's start-up semaphore of this address and port; true
    /// when it was posted. The semaphore's name is removed right after the wait.
    bool wait_for_server_startup() const;

private:
    static boost::asio::ip::tcp::endpoint make_endpoint(const std::string& ip, unsigned int port);

    std::string ip;
    unsigned short port;
};

} // namespace connection
} // namespace protocol
} // namespace zeph
