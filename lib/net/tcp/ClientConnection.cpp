#include "lib/net/tcp/ClientConnection.h"

#include <mutex>

namespace lib {
namespace net {
namespace tcp {

ClientConnection::ClientConnection(std::shared_ptr<IOServiceTask> task) : Connection(std::move(task)) {}

void ClientConnection::connect(boost::asio::ip::tcp::endpoint& endpoint, boost::system::error_code& error)
{
    std::lock_guard<std::recursive_mutex> lock(*mutex);
    error.clear();
    if (!socket->is_open())
        socket->open(endpoint.protocol(), error);
    if (!error)
        socket->connect(endpoint, error);
    if (error) {
        close();
        return;
    }
    // Header and body leave in two writes; without this the second one waits for the peer's
    // delayed acknowledgement of the first (up to 40 ms) whenever the peer has nothing to send,
    // e.g. the first local call after ClientStart. A refusal only costs that delay.
    boost::system::error_code ignored;
    socket->set_option(boost::asio::ip::tcp::no_delay(true), ignored);
}

} // namespace tcp
} // namespace net
} // namespace lib
