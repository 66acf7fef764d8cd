#include "lib/net/tcp/client/SyncClient.h"

namespace lib {
namespace net {
namespace tcp {
namespace client {

SyncClient::SyncClient(const boost::asio::ip::tcp::endpoint& endpoint)
    : Client(endpoint), waiter(std::make_shared<lib::Waiter>())
{
    get_connection()->get_receiver()->notifier = waiter;
}

std::optional<lib::net::Packet> SyncClient::receive()
{
    waiter->wait_for_order();
    return Client::receive();
}

void SyncClient::cancel_receive()
{
    waiter->notify();
}

} // namespace client
} // namespace tcp
} // namespace net
} // namespace lib
