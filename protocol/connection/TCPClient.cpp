/*
 * Adds a wait for the server's start-up signal and a retrying connect to the general TCP client.
 * The wait and the connect are separate calls, and connect does not wait for the signal itself.
 */
#include "protocol/connection/TCPClient.h"

#include "protocol/StartupSync.h"

#include <boost/asio/ip/address.hpp>

#include <chrono>
#include <thread>

namespace zeph {
namespace protocol {
namespace connection {

namespace {
constexpr int connect_attempts = 5;
constexpr std::chrono::milliseconds connect_pause{20};
} // namespace

boost::asio::ip::tcp::endpoint TCPClient::make_endpoint(const std::string& ip, unsigned int port)
{
    // The cast keeps the low 16 bits, so 70000 becomes 4464, the same value the constructor stores
    // in port.
    return boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address(ip), static_cast<unsigned short>(port));
}

TCPClient::TCPClient(const std::string& ip, unsigned int port)
    : formatter::resolver::connection::TCPClient(make_endpoint(ip, port)),
      ip(ip),
      port(static_cast<unsigned short>(port))
{
}

bool TCPClient::connect()
{
    for (int attempt = 0; attempt < connect_attempts; ++attempt) {
        // The pause also comes before the first attempt, so five failures take at least 100 ms.
        std::this_thread::sleep_for(connect_pause);
        if (formatter::resolver::connection::TCPClient::connect())
            return true;
    }
    return false;
}

bool TCPClient::disconnect()
{
    return formatter::resolver::connection::TCPClient::disconnect();
}

std::string TCPClient::get_ip() const
{
    return ip;
}

unsigned short TCPClient::get_port() const
{
    return port;
}

bool TCPClient::wait_for_server_startup() const
{
    // The local object removes the semaphore's name on return, so a later call starts from count 0
    // and needs a new post.
    StartupSync sync(ip, port);
    return sync.wait() == StartupSync::POSTED;
}

} // namespace connection
} // namespace protocol
} // namespace zeph
