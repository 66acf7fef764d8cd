#pragma once

#include "lib/Waiter.h"
#include "lib/net/IOServiceTask.h"
#include "lib/net/Packet.h"
#include "lib/net/PacketHeader.h"
#include "lib/net/Packets.h"
#include "lib/net/tcp/Connection.h"
#include "lib/net/tcp/Server.h"
#include "StdoutCapture.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

#include <gtest/gtest.h>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace lib_test {

using boost::asio::ip::tcp;
using namespace std::chrono_literals;

/// A server's accepted connection with a counting notifier on its receiver.
struct Accepted {
    std::shared_ptr<lib::net::tcp::Connection> connection;
    std::shared_ptr<lib::Waiter> notified = std::make_shared<lib::Waiter>();
    /// The receiver's body queue, taken up front so that reading it needs no lock of the connection.
    std::shared_ptr<lib::net::Packets> queue;

    /// Takes `count` bodies, one notification each (fewer when a wait runs out or receiving ends).
    std::vector<lib::net::Packet> take(std::size_t count, std::chrono::milliseconds limit = 10000ms)
    {
        std::vector<lib::net::Packet> bodies;
        while (bodies.size() < count) {
            if (!notified->wait_for_order(limit))
                break;
            lib::net::Packet packet;
            if (!queue->try_pop(packet))
                break; // the notification that receiving ended
            bodies.push_back(packet);
        }
        return bodies;
    }
};

/// 16 header bytes for a body of `size` bytes.
inline std::string header_bytes(std::uint64_t size, std::uint64_t reserved = 0)
{
    lib::net::PacketHeader header;
    header.size = size;
    header.reserved = reserved;
    unsigned char wire[lib::net::PacketHeader::length];
    header.encode(wire);
    return std::string(reinterpret_cast<const char*>(wire), sizeof wire);
}

/// A framed message as it travels on the stream.
inline std::string framed(const std::string& body, std::uint64_t reserved = 0)
{
    return header_bytes(body.size(), reserved) + body;
}

/// Polls `done` until it holds or `limit` has passed; true when it held.
template <class Condition>
bool eventually(Condition done, std::chrono::milliseconds limit = 30000ms)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

/// Bytes that arrived on a socket and wait to be read.
inline int bytes_unread(int fd)
{
    int count = 0;
    return ::ioctl(fd, FIONREAD, &count) == 0 ? count : -1;
}

/// Bytes written to a socket that the other end has not acknowledged yet.
inline int bytes_unacknowledged(int fd)
{
    int count = 0;
    return ::ioctl(fd, SIOCOUTQ, &count) == 0 ? count : -1;
}

/// Writes `bytes` and waits until the socket `reader_fd` at the other end has read all of them,
/// so that whatever is written next reaches that reader in a read of its own. False when the
/// reader did not take them within the bound (it stopped reading, or the link ended).
inline bool write_piece(tcp::socket& writer, const std::string& bytes, int reader_fd)
{
    boost::asio::write(writer, boost::asio::buffer(bytes));
    // Acknowledged means queued at the reader (not still in flight); then nothing unread is left.
    return eventually([&] { return bytes_unacknowledged(writer.native_handle()) == 0; }) &&
           eventually([&] { return bytes_unread(reader_fd) == 0; });
}

/// A lib connection whose far end is a plain socket of the test, with no lib code behind it.
/// Nothing runs the connection's event loop unless the test starts `task`.
struct PlainPeerLink {
    explicit PlainPeerLink(boost::asio::io_context& io)
        : acceptor(io, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0)),
          peer(io),
          task(std::make_shared<lib::net::IOServiceTask>()),
          client(std::make_shared<lib::net::tcp::Connection>(task))
    {
        client->socket->connect(acceptor.local_endpoint());
        acceptor.accept(peer);
    }
    ~PlainPeerLink() { client->close(); }

    tcp::acceptor acceptor;
    tcp::socket peer;
    std::shared_ptr<lib::net::IOServiceTask> task;
    std::shared_ptr<lib::net::tcp::Connection> client;
};

/// A listening server on 127.0.0.1 with a free port, run on a thread of its own.
/// The transfer logs of every test go to a file instead of the test output (set
/// TAVRIN_LIB_TEST_VERBOSE to see them).
class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("TAVRIN_LIB_TEST_VERBOSE"))
            quiet = std::make_unique<StdoutCapture>();
        connections = std::make_shared<lib::net::tcp::Server::ConnectionQueue>();
        server = std::make_shared<lib::net::tcp::Server>(tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0),
                                                         connections, lib::net::tcp::ServerOptions{});
        server->notifier = accepted_notifier;
        server_thread = std::thread([this] { server->start(); });
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!server->is_listening() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        ASSERT_TRUE(server->is_listening());
        endpoint = server->local_endpoint();
    }

    void TearDown() override
    {
        for (auto& client : clients)
            client->close();
        for (auto& accepted : accepted_connections) {
            if (!accepted.connection)
                continue;
            accepted.connection->close();
            accepted.connection->get_receiver()->async_wait_for_end(10000ms);
        }
        server->stop();
        if (server_thread.joinable())
            server_thread.join();
    }

    /// Takes the next accepted connection from the queue and arms its receive chain.
    Accepted accept_next()
    {
        if (!accepted_notifier->wait_for_order(10000ms)) {
            ADD_FAILURE() << "no connection accepted";
            return Accepted();
        }
        return watch(connections->pop());
    }

    /// Counts the notifications of an accepted connection's receiver and arms its receive chain.
    Accepted watch(std::shared_ptr<lib::net::tcp::Connection> connection)
    {
        Accepted accepted;
        accepted.connection = std::move(connection);
        accepted.connection->get_receiver()->notifier = accepted.notified;
        accepted.queue = accepted.connection->get_receiver()->get_packets();
        accepted.connection->get_receiver()->async_receive();
        accepted_connections.push_back(accepted);
        return accepted;
    }

    /// A plain socket connected to the server, for writing exact bytes.
    tcp::socket raw_client()
    {
        tcp::socket socket(raw_io);
        socket.connect(endpoint);
        socket.set_option(tcp::no_delay(true));
        return socket;
    }

    /// A client-side lib connection: a socket connected to the server, wrapped after connecting.
    std::shared_ptr<lib::net::tcp::Connection> lib_client()
    {
        tcp::socket socket(client_task->get_io_service());
        socket.connect(endpoint);
        auto client = std::make_shared<lib::net::tcp::Connection>(client_task, std::move(socket));
        clients.push_back(client);
        return client;
    }

    static void write_all(tcp::socket& socket, const std::string& bytes)
    {
        boost::asio::write(socket, boost::asio::buffer(bytes));
    }

    std::unique_ptr<StdoutCapture> quiet;
    std::shared_ptr<lib::net::tcp::Server::ConnectionQueue> connections;
    std::shared_ptr<lib::net::tcp::Server> server;
    std::shared_ptr<lib::Waiter> accepted_notifier = std::make_shared<lib::Waiter>();
    std::thread server_thread;
    tcp::endpoint endpoint;
    boost::asio::io_context raw_io;
    std::shared_ptr<lib::net::IOServiceTask> client_task = std::make_shared<lib::net::IOServiceTask>();
    std::vector<std::shared_ptr<lib::net::tcp::Connection>> clients;
    std::vector<Accepted> accepted_connections;
};

} // namespace lib_test
