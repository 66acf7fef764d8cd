/*
 * Manages one socket and settles how closing it meets writes in flight. begin_write() and
 * end_write() bracket a write, and close() waits between shutdown and close until no writer is
 * left. Where both locks are needed, the recursive mutex comes first and writers_mutex second;
 * end_write() takes only the second, so a writer can leave while close() holds the first.
 */
#include "lib/net/tcp/Connection.h"

#include "lib/log/Log.h"

#include <boost/asio/buffer.hpp>

#include <array>

namespace lib {
namespace net {
namespace tcp {

using lib::log::Log;

// The parameter `task` is used for the socket before it is moved from, which relies on `socket`
// being declared before `task` in the class.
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
    // A repeated close ends here with `ec` untouched, and the receiver is not told again.
    if (!socket->is_open())
        return;
    {
        std::lock_guard<std::mutex> writers_lock(writers_mutex);
        // Counted before the shutdown, so a writer that fails because of it already finds
        // closed_since() true: it saw 0, say, and the count is now 1.
        ++closes;
    }
    // The shutdown also wakes a send that waits for the peer; it then fails at once.
    socket->shutdown(boost::asio::ip::tcp::socket::shutdown_both, ec);
    if (ec)
        Log::log(Log::INFO, "%s: Cannot shutdown socket", "close");
    {
        // The descriptor must not be closed (and perhaps reused) under a writer still on it.
        std::unique_lock<std::mutex> writers_lock(writers_mutex);
        writers_left.wait(writers_lock, [this] { return writers == 0; });
    }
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
    // With 10000 bytes readable and no more arriving, full reads take 4096, 4096 and 1808.
    std::size_t discarded = 0;
    while (discarded < readable) {
        const std::size_t got = socket->read_some(boost::asio::buffer(block), ec);
        if (ec || got == 0)
            break;
        discarded += got;
    }
}

// The open check and the claim share one hold of the recursive mutex: close() either came first
// and this returns false, or it finds the writer counted and waits. Each true needs one
// end_write(), else close() waits forever.
bool Connection::begin_write(int& descriptor, std::uint64_t& closes_seen)
{
    std::lock_guard<std::recursive_mutex> lock(*mutex);
    if (!socket->is_open())
        return false;
    std::lock_guard<std::mutex> writers_lock(writers_mutex);
    descriptor = socket->native_handle();
    closes_seen = closes;
    ++writers;
    return true;
}

void Connection::end_write()
{
    std::lock_guard<std::mutex> writers_lock(writers_mutex);
    --writers;
    writers_left.notify_all();
}

bool Connection::closed_since(std::uint64_t closes_seen)
{
    std::lock_guard<std::mutex> writers_lock(writers_mutex);
    return closes != closes_seen;
}

std::shared_ptr<ServerReceiver> Connection::get_receiver()
{
    std::lock_guard<std::recursive_mutex> lock(*mutex);
    // The receiver refers back to this connection only weakly, so the two do not keep each other
    // alive.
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
