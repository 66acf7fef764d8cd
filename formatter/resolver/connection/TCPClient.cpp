/*
 * Forwards every connection operation to one shared SyncClient and converts between message bodies
 * and packets. A caller makes an object with create(), calls connect(), then trades bodies through
 * send() and receive() until close() or disconnect(). No other state is kept here, so whether the
 * link is up or bodies are queued is always asked of the client.
 */
#include "formatter/resolver/connection/TCPClient.h"

#include "lib/log/Log.h"
#include "lib/net/Packet.h"

#include <boost/asio/ip/address.hpp>

namespace formatter {
namespace resolver {
namespace connection {

TCPClient::TCPClient(const boost::asio::ip::tcp::endpoint& endpoint)
    : client(std::make_shared<lib::net::tcp::client::SyncClient>(endpoint))
{
}

std::shared_ptr<TCPClient> TCPClient::create(const std::string& address, unsigned short port)
{
    return std::make_shared<TCPClient>(
        boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address(address), port));
}

bool TCPClient::is_valid()
{
    // A reply that arrived just before the program closed the link is still delivered.
    return client->is_connected() || client->has_received();
}

bool TCPClient::is_connected()
{
    return client->is_connected();
}

bool TCPClient::send(const lib::types::MyVectorBasic<char>& body)
{
    if (!client->is_connected()) {
        lib::log::Log::log(lib::log::Log::ERROR, "%s: Cannot send packet, connection is not open!", "send");
        return false;
    }
    // The packet gets its own vector built from the body, so it does not refer to the caller's
    // object.
    return client->send(lib::net::Packet(std::make_shared<lib::types::MyVectorBasic<char>>(body)));
}

void TCPClient::close()
{
    client->disconnect();
}

std::shared_ptr<lib::types::MyVectorBasic<char>> TCPClient::receive()
{
    auto packet = client->receive();
    // A cancel and an ended link both give an empty pointer, so a loop has to ask is_valid()
    // before it waits again.
    if (!packet)
        return nullptr;
    return packet->data;
}

void TCPClient::cancel_receive()
{
    client->cancel_receive();
}

bool TCPClient::connect()
{
    return client->connect();
}

bool TCPClient::disconnect()
{
    return client->disconnect();
}

} // namespace connection
} // namespace resolver
} // namespace formatter
