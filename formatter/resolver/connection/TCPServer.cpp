/*
 * Turns the asynchronous receive chain of an accepted connection into a blocking receive(). The
 * receiver queues packets and signals the shared WaiterNotifier; receive() waits on that counter
 * and then tries the queue. Cancelling and losing the link use the same counter, so a wake-up does
 * not promise a body.
 */
#include "formatter/resolver/connection/TCPServer.h"

#include "lib/log/Log.h"
#include "lib/net/Packet.h"

namespace formatter {
namespace resolver {
namespace connection {

// The counter must be built first, while the parameter still holds the connection; the members are
// declared in that order, and swapping them would hand it a moved-from, empty pointer.
TCPServer::TCPServer(std::shared_ptr<lib::net::tcp::Connection> connection)
    : waiter_notifier(std::make_shared<WaiterNotifier>(connection)), tcp_connection(std::move(connection))
{
    auto receiver = tcp_connection->get_receiver();
    // Installed before the chain is armed, so that the first body is already counted.
    receiver->notifier = waiter_notifier;
    receiver->async_receive();
}

TCPServer::~TCPServer()
{
    tcp_connection->close();
    tcp_connection->get_receiver()->async_wait_for_end();
}

void TCPServer::set_notifier(std::weak_ptr<lib::Notifier> notifier)
{
    waiter_notifier->notifier = std::move(notifier);
}

bool TCPServer::is_valid()
{
    // Bodies that arrived before the peer closed are still delivered.
    return tcp_connection->is_connected() || !tcp_connection->get_receiver()->get_packets()->empty();
}

bool TCPServer::send(const lib::types::MyVectorBasic<char>& body)
{
    if (!tcp_connection->is_connected())
        return false;
    lib::net::Packet packet(std::make_shared<lib::types::MyVectorBasic<char>>(body));
    return tcp_connection->get_sender()->send(packet);
}

void TCPServer::close()
{
    tcp_connection->close();
}

std::shared_ptr<lib::types::MyVectorBasic<char>> TCPServer::receive()
{
    lib::log::Log::log(lib::log::Log::INFO, "%s: DEBUG - wait for order", "receive");
    waiter_notifier->wait_for_order();
    lib::log::Log::log(lib::log::Log::INFO, "%s: DEBUG - wait for order - order received", "receive");
    lib::net::Packet packet;
    // The queue is tried whatever caused the wake-up: a cancel can return a waiting body, and that
    // body's own wake-up then finds the queue empty and yields an empty pointer.
    if (tcp_connection->get_receiver()->get_packets()->try_pop(packet))
        return packet.data;
    if (!tcp_connection->is_connected()) {
        // Keep the wake-up for the next loop that reads the lost link.
        waiter_notifier->notify();
    }
    return nullptr;
}

void TCPServer::cancel_receive()
{
    waiter_notifier->notify();
}

} // namespace connection
} // namespace resolver
} // namespace formatter
