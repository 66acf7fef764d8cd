#include "lib/net/tcp/Client.h"

#include "lib/log/Log.h"

#include <chrono>

namespace lib {
namespace net {
namespace tcp {

namespace {
// How long a closing client waits for its receive chain to see the close on the I/O thread.
constexpr std::chrono::milliseconds receive_end_wait{2000};
} // namespace

Client::Client(const boost::asio::ip::tcp::endpoint& endpoint)
    : io_task(std::make_shared<lib::net::IOServiceTask>()),
      assigner(std::make_shared<lib::thread::ThreadPool>(1)),
      connection(std::make_shared<ClientConnection>(io_task)),
      endpoint(endpoint)
{
}

Client::~Client()
{
    try {
        std::lock_guard<std::mutex> lock(mutex);
        boost::system::error_code ignored;
        shut_down(ignored);
    } catch (...) {
        // A destructor must not throw; the thread pool's own destructor drops what is left.
    }
}

bool Client::send(const lib::net::Packet& packet)
{
    return connection->get_sender()->send(packet);
}

std::optional<lib::net::Packet> Client::receive()
{
    std::lock_guard<std::mutex> lock(mutex);
    auto packets = connection->get_receiver()->get_packets();
    if (packets->empty())
        return std::nullopt;
    return packets->pop();
}

bool Client::connect()
{
    std::lock_guard<std::mutex> lock(mutex);
    boost::system::error_code error;
    connection->connect(endpoint, error);
    if (error) {
        connection->close();
        lib::log::Log::log(lib::log::Log::ERROR, "%s: Client cannot connect to remote endpoint -  %s", "connect",
                           error.message().c_str());
        return false;
    }
    start_connection_handlers();
    return true;
}

bool Client::disconnect()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (connection->is_connected()) {
        boost::system::error_code error;
        shut_down(error);
        lib::log::Log::log(lib::log::Log::INFO, "%s: DEBUG - disconnect", "disconnect");
        if (!error) {
            lib::log::Log::log(lib::log::Log::INFO, "%s: DEBUG - disconnect 2", "disconnect");
            return true;
        }
        return false;
    }
    boost::system::error_code ignored;
    shut_down(ignored);
    return false;
}

bool Client::shut_down(boost::system::error_code& error)
{
    connection->close(error);
    // The close cancels the read in flight; its handler ends the chain on the I/O thread, which
    // must still run for that. Only then is the thread stopped, so no handler is left pending
    // on a loop that nobody runs.
    const bool ended = connection->get_receiver()->async_wait_for_end(receive_end_wait);
    stop_connection_handlers();
    return ended;
}

bool Client::is_connected()
{
    return connection->is_connected();
}

bool Client::has_received()
{
    std::lock_guard<std::mutex> lock(mutex);
    return !connection->get_receiver()->get_packets()->empty();
}

void Client::start_connection_handlers()
{
    connection->get_receiver()->async_receive();
    assigner.assign_task(io_task);
}

void Client::stop_connection_handlers()
{
    assigner.get_pool()->release();
}

} // namespace tcp
} // namespace net
} // namespace lib
