#include "Server.h"

#include "protocol/StartupSync.h"

namespace zeph {

Server::Server(const boost::asio::ip::tcp::endpoint& endpoint, std::shared_ptr<ConnectionQueue> queue,
               const lib::net::tcp::ServerOptions& options)
    : lib::net::tcp::Server(endpoint, std::move(queue), options),
      address(endpoint.address().to_string()),
      port(endpoint.port())
{
}

void Server::start()
{
    // Posted before the socket listens: the client's connect retries cover the gap. The object's
    // end removes the name, also when the base raises.
    zeph::protocol::StartupSync sync(address, port);
    sync.post();
    lib::net::tcp::Server::start();
    // The base returns at once, without its started flag, when the socket could not be set up;
    // after a normal run the flag stays set.
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!started)
        failed.store(true);
}

} // namespace zeph
