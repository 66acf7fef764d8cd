#include "lib/net/tcp/client/SyncClient.h"

namespace lib {
namespace net {
namespace tcp {
namespace client {

constexpr std::chrono::milliseconds SyncClient::closed_check_slice;

SyncClient::SyncClient(const boost::asio::ip::tcp::endpoint& endpoint)
    : Client(endpoint), waiter(std::make_shared<lib::Waiter>())
{
    get_connection()->get_receiver()->notifier = waiter;
}

std::optional<lib::net::Packet> SyncClient::receive()
{
    // The end of receiving is notified once; a wait that begins after an earlier call took that
    // wake-up would block for ever, so a wait also ends once the link is closed, with whatever
    // had already arrived.
    while (!waiter->wait_for_order(closed_check_slice) && is_connected()) {
    }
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
