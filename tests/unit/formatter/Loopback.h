#pragma once

// A real loopback TCP link inside the test process: `near` is the accepted side and `far` the
// connecting side, each wrapped in the server connection adapter.

#include "formatter/resolver/connection/TCPServer.h"
#include "lib/Waiter.h"
#include "lib/net/IOServiceTask.h"
#include "lib/net/tcp/ClientConnection.h"
#include "lib/net/tcp/Server.h"

#include <boost/asio/ip/address.hpp>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

namespace ftest {

class Loopback {
public:
    Loopback()
    {
        auto accepted = std::make_shared<lib::net::tcp::Server::ConnectionQueue>();
        auto waiter = std::make_shared<lib::Waiter>();
        // Port 0 lets the system pick a free port, so several links can exist at once; the client
        // reads the real port from local_endpoint().
        server = std::make_shared<lib::net::tcp::Server>(
            boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0), accepted,
            lib::net::tcp::ServerOptions());
        // Set before the server thread starts, so that no accept can happen without the waiter
        // attached.
        server->notifier = waiter;
        server_thread = std::thread([server = server] { server->start(); });
        // Polls for at most 500 x 10 ms, about 5 seconds.
        for (int i = 0; i < 500 && !server->is_listening(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!server->is_listening())
            throw std::runtime_error("loopback server does not listen");

        client_task = std::make_shared<lib::net::IOServiceTask>();
        auto connecting = std::make_shared<lib::net::tcp::ClientConnection>(client_task);
        auto endpoint = server->local_endpoint();
        boost::system::error_code error;
        connecting->connect(endpoint, error);
        if (error)
            throw std::runtime_error("loopback connect failed: " + error.message());
        far = std::make_shared<formatter::resolver::connection::TCPServer>(connecting);
        client_thread = std::thread([task = client_task] { task->start(); });

        // The accepted connection is popped only after the server has signalled the waiter, within
        // ten seconds.
        if (!waiter->wait_for_order(std::chrono::seconds(10)))
            throw std::runtime_error("loopback accept timed out");
        near_tcp = accepted->pop();
        near = std::make_shared<formatter::resolver::connection::TCPServer>(near_tcp);
    }

    ~Loopback()
    {
        near.reset();
        near_tcp.reset();
        far.reset();
        server->stop();
        client_task->stop();
        // Both stops come before the joins, because each thread returns only when its start()
        // does.
        server_thread.join();
        client_thread.join();
    }

    Loopback(const Loopback&) = delete;
    Loopback& operator=(const Loopback&) = delete;

    std::shared_ptr<formatter::resolver::connection::TCPServer> near;
    std::shared_ptr<formatter::resolver::connection::TCPServer> far;
    /// The transport connection under `near`.
    std::shared_ptr<lib::net::tcp::Connection> near_tcp;

private:
    std::shared_ptr<lib::net::tcp::Server> server;
    std::shared_ptr<lib::net::IOServiceTask> client_task;
    std::thread server_thread;
    std::thread client_thread;
};

} // namespace ftest
