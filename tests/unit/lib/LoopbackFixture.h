#pragma once

#include "lib/Waiter.h"
#include "lib/net/IOServiceTask.h"
#include "lib/net/Packet.h"
#include "lib/net/PacketHeader.h"
#include "lib/net/tcp/Connection.h"
#include "lib/net/tcp/Server.h"
#include "StdoutCapture.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

#include <gtest/gtest.h>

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

    /// Takes `count` bodies, one notification each (fewer when a wait runs out or receiving ends).
    std::vector<lib::net::Packet> take(std::size_t count, std::chrono::milliseconds limit = 10000ms)
    {
        std::vector<lib::net::Packet> bodies;
        auto queue = connection->get_receiver()->get_packets();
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
        Accepted accepted;
        if (!accepted_notifier->wait_for_order(10000ms)) {
            ADD_FAILURE() << "no connection accepted";
            return accepted;
        }
        accepted.connection = connections->pop();
        accepted.connection->get_receiver()->notifier = accepted.notified;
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
