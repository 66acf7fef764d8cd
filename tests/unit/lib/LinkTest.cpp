// The link under a busy or hostile peer: a peer that stops reading, two ends sending large bodies
// to each other at once, and a body trickling in one byte per read.

#include "LoopbackFixture.h"

#include "lib/net/Receiver.h"
#include "lib/net/tcp/Client.h"
#include "lib/net/tcp/client/SyncClient.h"

#if defined(__SANITIZE_ADDRESS__)
// From the AddressSanitizer runtime (GCC installs no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include <algorithm>
#include <functional>
#include <future>
#include <string>

namespace {

using namespace lib_test;
using lib::net::Packet;

// Far more than the socket buffers of both ends hold, so a send blocks until the peer reads.
constexpr std::size_t stalled_size = std::size_t(64) << 20;

// Bytes of heap in use by the whole process.
std::size_t live_heap_bytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

std::shared_ptr<Packet::buffer_type> patterned_body(std::size_t size, char salt)
{
    auto body = std::make_shared<Packet::buffer_type>(size);
    for (std::size_t i = 0; i < size; ++i)
        (*body)[i] = static_cast<char>(salt + (i % 251));
    return body;
}

// Ends a socket's traffic both ways at the system level. Only the failure paths use it, so that
// a link that wrongly stays blocked ends the test with a failure rather than a hang.
void force_shutdown(int fd)
{
    ::shutdown(fd, SHUT_RDWR);
}

using Link = LoopbackTest;

// The side that sends, the peer that never reads, and how the link is ended meanwhile.
struct StalledSend {
    std::function<bool()> send;
    std::function<void()> end;
    int sender_fd;
    int peer_fd;
};

// Starts a send the peer never reads, ends the link while it is blocked and expects both the
// send (with failure) and the ending call to return.
void expect_link_end_ends_send(const StalledSend& link)
{
    auto sending = std::async(std::launch::async, link.send);
    // The send is under way once bytes have reached the peer.
    ASSERT_TRUE(eventually([&] { return bytes_unread(link.peer_fd) > 0; }));
    auto ending = std::async(std::launch::async, link.end);
    const bool ended = ending.wait_for(60s) == std::future_status::ready;
    const bool send_returned = sending.wait_for(60s) == std::future_status::ready;
    if (!ended || !send_returned)
        force_shutdown(link.sender_fd);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(send_returned);
    EXPECT_FALSE(sending.get());
    ending.get();
}

TEST_F(Link, CloseDuringASendThePeerDoesNotReadEndsTheSend)
{
    // The peer is a plain socket that never reads.
    auto raw = raw_client();
    auto accepted = accept_next();
    auto connection = accepted.connection;
    const Packet big(std::make_shared<Packet::buffer_type>(stalled_size, 'x'));
    expect_link_end_ends_send({[&] { return connection->get_sender()->send(big); },
                               [&] { connection->close(); }, connection->socket->native_handle(),
                               raw.native_handle()});
    EXPECT_FALSE(connection->is_connected());
    EXPECT_TRUE(connection->get_receiver()->async_wait_for_end(10000ms));
}

// Gives the test the native socket of a client's connection.
class InspectableClient : public lib::net::tcp::Client {
public:
    using Client::Client;
    int fd() { return get_connection()->socket->native_handle(); }
};

TEST_F(Link, ClientDisconnectDuringASendThePeerDoesNotReadEndsTheSend)
{
    // The client library's connection; the peer accepts and never reads.
    tcp::acceptor acceptor(raw_io, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
    InspectableClient client(acceptor.local_endpoint());
    ASSERT_TRUE(client.connect());
    tcp::socket peer(raw_io);
    acceptor.accept(peer);
    const Packet big(std::make_shared<Packet::buffer_type>(stalled_size, 'x'));
    expect_link_end_ends_send({[&] { return client.send(big); }, [&] { client.disconnect(); }, client.fd(),
                               peer.native_handle()});
    EXPECT_FALSE(client.is_connected());
}

TEST_F(Link, BodiesKeepArrivingWhileASendIsStalled)
{
    auto raw = raw_client();
    auto accepted = accept_next();
    auto connection = accepted.connection;
    const int reader = connection->socket->native_handle();
    const Packet big(std::make_shared<Packet::buffer_type>(stalled_size, 'x'));
    auto sending = std::async(std::launch::async, [&] { return connection->get_sender()->send(big); });
    ASSERT_TRUE(eventually([&] { return bytes_unread(raw.native_handle()) > 0; }));

    // Each message in a read of its own, so every one needs the receive to be armed again.
    const int messages = 4;
    for (int i = 0; i < messages; ++i)
        if (!write_piece(raw, framed("while sending " + std::to_string(i)), reader))
            break;
    const auto bodies = accepted.take(messages, 30000ms);

    auto closing = std::async(std::launch::async, [&] { connection->close(); });
    if (closing.wait_for(60s) != std::future_status::ready || sending.wait_for(60s) != std::future_status::ready)
        force_shutdown(reader);
    EXPECT_FALSE(sending.get());
    ASSERT_EQ(bodies.size(), static_cast<std::size_t>(messages));
    for (int i = 0; i < messages; ++i)
        EXPECT_EQ(bodies[i].data->to_string(), "while sending " + std::to_string(i));
}

TEST_F(Link, BothEndsSendingLargeBodiesAtOnceBothComplete)
{
    const std::size_t size = std::size_t(32) << 20;
    auto client = lib_client();
    auto accepted = accept_next();
    auto client_received = std::make_shared<lib::Waiter>();
    client->get_receiver()->notifier = client_received;
    client->get_receiver()->async_receive();
    std::thread client_loop([this] { client_task->start(); });

    const auto from_client = patterned_body(size, 'c');
    const auto from_server = patterned_body(size, 's');
    auto client_sending = std::async(std::launch::async, [&] { return client->get_sender()->send(Packet(from_client)); });
    auto server_sending =
        std::async(std::launch::async, [&] { return accepted.connection->get_sender()->send(Packet(from_server)); });
    const bool client_done = client_sending.wait_for(120s) == std::future_status::ready;
    const bool server_done = server_sending.wait_for(120s) == std::future_status::ready;
    if (!client_done || !server_done) {
        force_shutdown(client->socket->native_handle());
        force_shutdown(accepted.connection->socket->native_handle());
    }
    EXPECT_TRUE(client_done);
    EXPECT_TRUE(server_done);
    EXPECT_EQ(client_sending.get(), client_done);
    EXPECT_EQ(server_sending.get(), server_done);

    if (client_done && server_done) {
        const auto at_server = accepted.take(1, 60000ms);
        ASSERT_EQ(at_server.size(), 1u);
        EXPECT_TRUE(*at_server[0].data == *from_client);
        ASSERT_TRUE(client_received->wait_for_order(60000ms));
        Packet at_client;
        ASSERT_TRUE(client->get_receiver()->get_packets()->try_pop(at_client));
        EXPECT_TRUE(*at_client.data == *from_server);
    }
    client->close();
    EXPECT_TRUE(client->get_receiver()->async_wait_for_end(10000ms));
    client_task->stop();
    client_loop.join();
}

TEST_F(Link, BodyArrivingOneByteAtATimeCostsAboutItsOwnSize)
{
    // Most of the body comes in large reads, the last quarter one byte per read, as from a peer
    // that sends one byte per segment.
    const std::size_t size = std::size_t(256) << 10;
    const std::size_t trickled = size / 4;
    const auto body = patterned_body(size, 't');
    const std::string bytes(body->begin(), body->end());
    auto raw = raw_client();
    auto accepted = accept_next();
    const int reader = accepted.connection->socket->native_handle();

    ASSERT_TRUE(write_piece(raw, header_bytes(size), reader));
    const std::size_t before = live_heap_bytes();
    ASSERT_TRUE(write_piece(raw, bytes.substr(0, size - trickled), reader));
    for (std::size_t at = size - trickled; at + 1 < size; ++at)
        ASSERT_TRUE(write_piece(raw, bytes.substr(at, 1), reader)) << at;
    const std::size_t during = live_heap_bytes();
    EXPECT_LT(during - std::min(during, before), 3 * size) << "heap grew from " << before << " to " << during;

    write_all(raw, bytes.substr(size - 1));
    const auto bodies = accepted.take(1);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_TRUE(*bodies[0].data == *body);
}

TEST_F(Link, ReceiveAfterTheEndWasTakenReturnsOnAClosedLink)
{
    // A client whose receive blocks: the end of receiving wakes one receive only, and a receive
    // that comes after it (another loop of the same link) must still see the closed link.
    tcp::acceptor acceptor(raw_io, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
    lib::net::tcp::client::SyncClient client(acceptor.local_endpoint());
    ASSERT_TRUE(client.connect());
    tcp::socket peer(raw_io);
    acceptor.accept(peer);
    client.disconnect();
    EXPECT_FALSE(client.receive().has_value());
    auto second = std::async(std::launch::async, [&] { return client.receive(); });
    const bool returned = second.wait_for(30s) == std::future_status::ready;
    if (!returned)
        client.cancel_receive();
    EXPECT_TRUE(returned);
    EXPECT_FALSE(second.get().has_value());
}

// A peer floods the link with bodies that nobody takes: the queue keeps at most its bound, by count
// or by bytes, dropping the oldest, and reading goes on, so the newest body is always there.
struct Flood {
    const char* name;
    std::size_t bodies;
    std::size_t body_size;
};

class LinkFlood : public LoopbackTest, public ::testing::WithParamInterface<Flood> {};

TEST_P(LinkFlood, UnreadBodiesAreBoundedAndTheNewestKept)
{
    const Flood flood = GetParam();
    auto raw = raw_client();
    auto accepted = accept_next();
    auto writing = std::async(std::launch::async, [&] {
        for (std::size_t i = 0; i < flood.bodies; ++i) {
            std::string body = std::to_string(i) + ":";
            body.resize(std::max(body.size(), flood.body_size), 'f');
            write_all(raw, framed(body));
        }
    });
    ASSERT_EQ(writing.wait_for(120s), std::future_status::ready);
    writing.get();
    std::size_t notified = 0;
    while (notified < flood.bodies && accepted.notified->wait_for_order(30000ms))
        ++notified;
    ASSERT_EQ(notified, flood.bodies);

    std::vector<Packet> queued;
    Packet packet;
    while (accepted.queue->try_pop(packet))
        queued.push_back(packet);
    std::size_t bytes = 0;
    for (const Packet& body : queued)
        bytes += body.data->size();
    EXPECT_LE(queued.size(), lib::net::Receiver::max_queued_bodies);
    EXPECT_LE(bytes, lib::net::Receiver::max_queued_bytes);
    ASSERT_FALSE(queued.empty());
    EXPECT_LT(queued.size(), flood.bodies) << "nothing was dropped";
    const std::string newest = std::to_string(flood.bodies - 1) + ":";
    EXPECT_EQ(queued.back().data->to_string().substr(0, newest.size()), newest);
    // The oldest were dropped, the ones kept are the latest in their order.
    const std::string first = std::to_string(flood.bodies - queued.size()) + ":";
    EXPECT_EQ(queued.front().data->to_string().substr(0, first.size()), first);
    EXPECT_TRUE(accepted.connection->is_connected());
}

INSTANTIATE_TEST_SUITE_P(Bounds, LinkFlood,
                         ::testing::Values(Flood{"ByCount", 1500, 16}, Flood{"ByBytes", 300, std::size_t(256) << 10}),
                         [](const ::testing::TestParamInfo<Flood>& info) { return std::string(info.param.name); });

} // namespace
