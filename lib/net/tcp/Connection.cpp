#include "lib/net/tcp/Connection.h"

#include "lib/log/Log.h"

#include <boost/asio/buffer.hpp>

#include <array>

namespace lib {
namespace net {
namespace tcp {

using lib::log::Log;

Connection::Connection(std::shared_ptr<IOServiceTask> task)
    : socket(std::make_shared<boost::asio::ip::tcp::socket>(task->get_io_service())),
      task(std::move(task)),
      packets(std::make_shared<Packets>())
{
}

Connection::Connection(std::shared_ptr<IOServiceTask> task, boost::asio::ip::tcp::socket&& open_socket)
    : socket(std::make_shared<boost::asio::ip::tcp::socket>(std::move(open_socket))),
      task(std::move(task)),
      packets(std::make_shared<Packets>())
{
}

bool Connection::is_connected()
{
    std::lock_guard<std::recursive_mutex> lock(*mutex);
    return socket->is_open();
}

void Connection::close(boost::system::error_code& ec)
{
    Log::log(Log::INFO, "%s: Connection is closing", "close");
    std::lock_guard<std::recursive_mutex> lock(*mutex);
    if (!socket->is_open())
        return;
    socket->shutdown(boost::asio::ip::tcp::socket::shutdown_both, ec);
    if (ec)
        Log::log(Log::INFO, "%s: Cannot shutdown socket", "close");
    read_all_data_from_socket();
    socket->close(ec);
    if (ec)
        Log::log(Log::ERROR, "%s: ERROR while closing socket", "close");
    if (receiver)
        receiver->connection_closed();
}

void Connection::close()
{
    boost::system::error_code ec;
    close(ec);
}

void Connection::read_all_data_from_socket()
{
    std::lock_guard<std::recursive_mutex> lock(*mutex);
    boost::system::error_code ec;
    const std::size_t readable = socket->available(ec);
    Log::log(Log::INFO, "%s: DEBUG - reading data from socket %i", "read_all_data_from_socket", static_cast<int>(readable));
    if (ec || readable == 0)
        return;
    // Discards only what was buffered when asked: a peer that keeps sending cannot hold the
    // closing thread (and the connection's mutex) here.
    std::array<char, 4096> block;
    std::size_t discarded = 0;
    while (discarded < readable) {
        const std::size_t got = socket->read_some(boost::asio::buffer(block), ec);
        if (ec || got == 0)
            break;
        discarded += got;
    }
}

std::shared_ptr<ServerReceiver> Connection::get_receiver()
{
    std::lock_guard<std::recursive_mutex> lock(*mutex);
    if (!receiver)
        receiver = std::make_shared<ServerReceiver>(packets, shared_from_this());
    return receiver;
}

std::shared_ptr<ServerSender> Connection::get_sender()
{
    std::lock_guard<std::recursive_mutex> lock(*mutex);
    if (!sender)
        sender = std::make_shared<ServerSender>(shared_from_this());
    return sender;
}

} // namespace tcp
} // namespace net
} // namespace lib
