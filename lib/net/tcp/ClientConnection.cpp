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
    if (error)
        close();
}

} // namespace tcp
} // namespace net
} // namespace lib
