/*
 * Exercises the TCP server's life cycle over real loopback sockets: refused starts, socket
 * options, queueing of accepted connections and stopping. Because start() blocks while the server
 * runs, the tests run it on another thread, wait for is_listening(), and call stop() before
 * joining. The first three tests build their own server and notifier; the ServerQueue tests use
 * the fixture's running server and its connection queue. Log text is read only after the thread
 * running start() has ended.
 */
#include "LoopbackFixture.h"

#include <sys/socket.h>

#include <future>

namespace {

using namespace lib_test;
using lib::net::tcp::Server;
using lib::net::tcp::ServerOptions;

tcp::endpoint loopback_any_port()
{
    // Port 0 lets the system pick a free port, so tests do not collide with each other or with
    // other programs.
    return tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0);
}

// Gives the tests a look at the listening socket.
class InspectableServer : public Server {
public:
    using Server::Server;
    int socket_option(int name)
    {
        int value = -1;
        socklen_t length = sizeof value;
        ::getsockopt(acceptor.native_handle(), SOL_SOCKET, name, &value, &length);
        return value;
    }
};

TEST(Server, StartWithoutNotifierThrowsAndOpensNothing)
{
    auto queue = std::make_shared<Server::ConnectionQueue>();
    Server server(loopback_any_port(), queue, ServerOptions{});
    try {
        server.start();
        FAIL() << "start() returned";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "No notifier. Could not start server.");
    }
    EXPECT_FALSE(server.is_listening());
    // With no socket opened, the endpoint reports port 0 instead of failing.
    EXPECT_EQ(server.local_endpoint().port(), 0);

    // An expired notifier counts as none.
    {
        auto gone = std::make_shared<lib::Waiter>();
        server.notifier = gone;
    }
    // This throws only because the server does not keep its notifier alive. Callers must hold
    // their own shared_ptr for as long as the server needs it, as the other tests do.
    EXPECT_THROW(server.start(), std::runtime_error);
}

TEST(Server, PortInUseIsLoggedAndStartReturns)
{
    boost::asio::io_context io;
    // This constructor binds and listens at once, so the port stays taken while holder lives.
    tcp::acceptor holder(io, loopback_any_port());
    auto queue = std::make_shared<Server::ConnectionQueue>();
    Server server(holder.local_endpoint(), queue, ServerOptions{});
    auto notifier = std::make_shared<lib::Waiter>();
    server.notifier = notifier;

    StdoutCapture capture;
    auto running = std::async(std::launch::async, [&] { server.start(); });
    ASSERT_EQ(running.wait_for(10s), std::future_status::ready);
    const std::string log = capture.stop();
    EXPECT_NE(log.find("start: Cannot set up socket for accept - "), std::string::npos) << log;
    EXPECT_FALSE(server.is_listening());
}

TEST(Server, ListeningSocketCarriesTheConfiguredOptions)
{
    struct Case {
        bool keep_alive;
        bool reuse_address;
    };
    // The two flags are opposite in each case, so an ignored or swapped option would fail at least
    // one of them.
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        auto queue = std::make_shared<Server::ConnectionQueue>();
        ServerOptions options;
        options.backlog = 12;
        options.keep_alive = c.keep_alive;
        options.reuse_address = c.reuse_address;
        InspectableServer server(loopback_any_port(), queue, options);
        auto notifier = std::make_shared<lib::Waiter>();
        server.notifier = notifier;

        StdoutCapture capture;
        std::thread loop([&] { server.start(); });
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!server.is_listening() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        ASSERT_TRUE(server.is_listening());
        EXPECT_EQ(server.socket_option(SO_KEEPALIVE) != 0, c.keep_alive);
        EXPECT_EQ(server.socket_option(SO_REUSEADDR) != 0, c.reuse_address);
        server.stop();
        loop.join();
        // The capture ends after the join because the "stopped" line is logged by the thread that
        // runs start().
        const std::string log = capture.stop();
        EXPECT_NE(log.find("stop: TCP Server stop"), std::string::npos);
        EXPECT_NE(log.find("start: TCP Server stopped"), std::string::npos);
    }
}

using ServerQueue = LoopbackTest;

TEST_F(ServerQueue, ConnectionsAreQueuedInOrderWithOneNotificationEach)
{
    const int count = 4;
    std::vector<tcp::socket> peers;
    for (int i = 0; i < count; ++i) {
        // Each connect completes before the next begins, which fixes the order the queue is
        // checked against.
        peers.push_back(raw_client());
        write_all(peers.back(), framed("client " + std::to_string(i)));
    }
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(accepted_notifier->wait_for_order(10000ms)) << i;
    // The loop above used up the four expected notifications, so a fifth one would show up here.
    EXPECT_FALSE(accepted_notifier->wait_for_order(50ms));
    ASSERT_EQ(connections->size(), static_cast<std::size_t>(count));

    for (int i = 0; i < count; ++i) {
        // accept_next() would wait for another notification, and all four are already consumed, so
        // the connection is popped and watched directly.
        Accepted accepted = watch(connections->pop());
        const auto bodies = accepted.take(1);
        ASSERT_EQ(bodies.size(), 1u) << i;
        EXPECT_EQ(bodies[0].data->to_string(), "client " + std::to_string(i));
    }
}

TEST_F(ServerQueue, StopFromAnotherThreadEndsStart)
{
    auto raw = raw_client();
    auto accepted = accept_next();
    // Unless the verbose variable is set, the fixture's capture already holds descriptor 1. This
    // one nests inside it and hands the descriptor back on stop().
    StdoutCapture capture;
    std::thread stopper([this] { server->stop(); });
    stopper.join();
    // Joining through a future puts a bound on the wait. It also leaves server_thread no longer
    // joinable, which TearDown checks before joining.
    auto joined = std::async(std::launch::async, [this] { server_thread.join(); });
    ASSERT_EQ(joined.wait_for(10s), std::future_status::ready);
    const std::string log = capture.stop();
    EXPECT_NE(log.find("start: TCP Server stopped"), std::string::npos) << log;
    EXPECT_FALSE(server->is_listening());
    // Accepted connections outlive the accepting; with the loop gone, closing one still ends its
    // receive chain, so an owner waiting for that end is not stuck.
    EXPECT_TRUE(accepted.connection->is_connected());
    accepted.connection->close();
    EXPECT_TRUE(accepted.connection->get_receiver()->async_wait_for_end(10000ms));
}

} // namespace
