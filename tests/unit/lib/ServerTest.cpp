/*
 * Checks the server's life cycle and the lookup of which user owns a connecting socket. The first
 * tests build a server by hand, run its blocking start() on another thread where it is expected to
 * get that far, and judge it by its state, its socket options and its captured log. The queue
 * tests use the fixture's running server, with plain sockets as clients. The owner test forks a
 * child per user and address, which connects and stays connected while the lookups are compared
 * with the uid it runs under.
 */
#include "LoopbackFixture.h"

#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <future>

#include "lib/net/tcp/SocketOwner.h"

namespace {

using namespace lib_test;
using lib::net::tcp::Server;
using lib::net::tcp::ServerOptions;

// Port 0 lets the kernel pick a free port, so tests cannot collide on a fixed one; the real port
// is known only after binding, through local_endpoint().
tcp::endpoint loopback_any_port()
{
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
    // A bound socket would report the port the kernel chose, so 0 shows that none was bound.
    EXPECT_EQ(server.local_endpoint().port(), 0);

    // An expired notifier counts as none.
    {
        // The server does not keep its notifier alive: this one dies with the block, which is why
        // the other tests hold theirs in a variable for as long as the server runs.
        auto gone = std::make_shared<lib::Waiter>();
        server.notifier = gone;
    }
    EXPECT_THROW(server.start(), std::runtime_error);
}

TEST(Server, PortInUseIsLoggedAndStartReturns)
{
    boost::asio::io_context io;
    // This constructor opens, binds and listens at once, so local_endpoint() below names a
    // concrete port that is already taken.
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
    // The two cases are mirror images, so each option is seen both on and off, and mixing up the
    // two would fail.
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
        // The capture ends only after the join, because the "stopped" line comes from start() on
        // the loop thread and could be missed earlier.
        const std::string log = capture.stop();
        EXPECT_NE(log.find("stop: TCP Server stop"), std::string::npos);
        EXPECT_NE(log.find("start: TCP Server stopped"), std::string::npos);
    }
}

using ServerQueue = LoopbackTest;

TEST_F(ServerQueue, ConnectionsAreQueuedInOrderWithOneNotificationEach)
{
    const int count = 4;
    // The sockets stay open in this vector, and the bytes written now wait in the kernel until
    // watch() arms the receiving further down.
    std::vector<tcp::socket> peers;
    for (int i = 0; i < count; ++i) {
        peers.push_back(raw_client());
        write_all(peers.back(), framed("client " + std::to_string(i)));
    }
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(accepted_notifier->wait_for_order(10000ms)) << i;
    // A further wait has to time out: together with the loop above this proves exactly four
    // notifications for four connections, not merely at least four.
    EXPECT_FALSE(accepted_notifier->wait_for_order(50ms));
    ASSERT_EQ(connections->size(), static_cast<std::size_t>(count));

    for (int i = 0; i < count; ++i) {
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
    StdoutCapture capture;
    std::thread stopper([this] { server->stop(); });
    stopper.join();
    // A thread's join() has no time limit, so it runs in a future that can be waited on.
    // Afterwards server_thread is no longer joinable, and TearDown skips its own join.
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

// A process of user `uid` (the test's own when it is the same) that connects to `to` and holds
// its socket until the other end closes. Its pid; -1 when it could not be started.
pid_t connect_as(uid_t uid, gid_t gid, const tcp::endpoint& to)
{
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    // The group must change first, since a process that has given up root may no longer set its
    // group. Exit codes 2 and 3 tell the parent which step failed, and _exit keeps the child from
    // running the test program's exit handlers or flushing its copied output buffers.
    if (uid != ::geteuid() && (::setgid(gid) != 0 || ::setuid(uid) != 0))
        ::_exit(2);
    const int fd = ::socket(to.address().is_v4() ? AF_INET : AF_INET6, SOCK_STREAM, 0);
    if (fd < 0 || ::connect(fd, to.data(), static_cast<socklen_t>(to.size())) != 0)
        ::_exit(3);
    // Blocks until the parent closes the accepted socket, so the connection still exists while its
    // owner is looked up.
    char byte = 0;
    ::read(fd, &byte, 1);
    ::_exit(0);
}

// Both sources of the owner, for the test's own user and (as root) for another one, on both
// loopback interfaces.
TEST(SocketOwner, TellsTheUserOfTheConnectingSocket)
{
    struct User {
        uid_t uid;
        gid_t gid;
    };
    std::vector<User> users{{::geteuid(), ::getegid()}};
    if (::geteuid() == 0) {
        // Only root can switch to another user, so an ordinary run checks just its own uid.
        if (const passwd* nobody = ::getpwnam("nobody"))
            users.push_back({nobody->pw_uid, nobody->pw_gid});
    }
    using lib::net::tcp::SocketOwner;
    using Source = bool (*)(const tcp::endpoint&, const tcp::endpoint&, uid_t&);
    // The shared pointer type also selects the peer_uid overload that takes two endpoints; the one
    // taking a socket is called separately below.
    const Source sources[] = {&SocketOwner::peer_uid, &SocketOwner::ask_diagnostics, &SocketOwner::read_table};
    for (const auto& address :
         {boost::asio::ip::address(boost::asio::ip::address_v4::loopback()),
          boost::asio::ip::address(boost::asio::ip::address_v6::loopback())}) {
        boost::asio::io_context io;
        boost::system::error_code error;
        tcp::acceptor listener(io);
        listener.open(tcp::endpoint(address, 0).protocol(), error);
        if (!error)
            listener.bind(tcp::endpoint(address, 0), error);
        if (!error)
            listener.listen(4, error);
        // Each step above runs only if the one before succeeded, so the first error is kept. It is
        // tolerated for IPv6 alone; on IPv4 it fails the test.
        if (error) {
            ASSERT_TRUE(address.is_v6()) << error.message();
            continue; // no IPv6 loopback on this machine
        }
        for (const User& user : users) {
            SCOPED_TRACE(address.to_string() + " uid " + std::to_string(user.uid));
            const pid_t child = connect_as(user.uid, user.gid, listener.local_endpoint());
            ASSERT_GT(child, 0);
            tcp::socket accepted(io);
            listener.accept(accepted);
            for (const Source source : sources) {
                // Preset so that a lookup which reports success without writing the owner is
                // noticed.
                uid_t owner = 99999;
                EXPECT_TRUE(source(accepted.local_endpoint(), accepted.remote_endpoint(), owner));
                EXPECT_EQ(owner, user.uid);
            }
            uid_t owner = 99999;
            EXPECT_TRUE(SocketOwner::peer_uid(accepted, owner));
            EXPECT_EQ(owner, user.uid);
            // Closing has to come before waitpid: the child sits in read() until then, and the two
            // processes would wait for each other forever.
            accepted.close();
            int status = -1;
            ::waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            // A socket that has gone is nobody's.
            EXPECT_FALSE(SocketOwner::ask_diagnostics(listener.local_endpoint(),
                                                      tcp::endpoint(address, 1), owner));
        }
    }
}

} // namespace
