/*
 * Exercises the lib connection's framing and lifetime, mostly over loopback sockets. A message is
 * a 16-byte header, whose first eight bytes are the body length in little-endian order, followed
 * by the body. In most tests one side writes raw bytes or uses a lib sender, while the accepted
 * side's receiver rebuilds bodies, queues them and signals a waiter that the test waits on. Others
 * turn this round, so that a plain socket checks what the sender wrote or a client receives on its
 * own loop. The rest cover closing, ownership and restarting the I/O loop.
 */
#include "LoopbackFixture.h"

#include "lib/net/PacketHelper.h"
#include "lib/net/Packets.h"

#include <boost/asio/read.hpp>

#include <algorithm>
#include <atomic>
#include <future>
#include <map>

namespace {

using namespace lib_test;
using lib::net::Packet;

std::string text_of(const Packet& packet)
{
    // The buffer is dereferenced unchecked, so the packet must own one, even if it is empty.
    return packet.data->to_string();
}

TEST(PacketHelper, MergeTakesBytesAcrossChunksAndKeepsTheRest)
{
    lib::net::Packets chunks;
    chunks.push(Packet(std::string("abc")));
    chunks.push(Packet(std::string()));
    chunks.push(Packet(std::string("defgh")));
    EXPECT_EQ(text_of(lib::net::PacketHelper::merge_and_clean(chunks, 2)), "ab");
    // The leftover "c" comes first, the empty chunk is passed over, and "def" is cut from the
    // third chunk, leaving "gh".
    EXPECT_EQ(text_of(lib::net::PacketHelper::merge_and_clean(chunks, 4)), "cdef");
    EXPECT_EQ(text_of(lib::net::PacketHelper::merge_and_clean(chunks, 0)), "");
    // Asking for more than is left is not an error: the two remaining bytes come back, so a result
    // can be shorter than the requested size.
    EXPECT_EQ(text_of(lib::net::PacketHelper::merge_and_clean(chunks, 10)), "gh");
    EXPECT_TRUE(chunks.empty());
}

TEST(PacketHeader, IsLittleEndianLengthThenReserved)
{
    const std::string wire = header_bytes(0x0102030405060708ull, 0);
    // The explicit 16 is needed because the literal contains zero bytes; without it the string
    // would stop after the eight length bytes. Every length byte differs, so any change of byte
    // order shows.
    const std::string expected("\x08\x07\x06\x05\x04\x03\x02\x01\0\0\0\0\0\0\0\0", 16);
    EXPECT_EQ(wire, expected);
    const auto decoded = lib::net::PacketHeader::decode(reinterpret_cast<const unsigned char*>(wire.data()));
    EXPECT_EQ(decoded.size, 0x0102030405060708ull);
}

using Framing = LoopbackTest;

TEST_F(Framing, HeaderSplitOverTwoReadsYieldsOneBody)
{
    auto raw = raw_client();
    auto accepted = accept_next();
    const std::string message = framed("split header");
    const int reader = accepted.connection->socket->native_handle();
    // Ten bytes are the whole length field and two reserved bytes, so the first read ends inside
    // the header and the receiver has to keep it until the other six arrive.
    ASSERT_TRUE(write_piece(raw, message.substr(0, 10), reader));
    write_all(raw, message.substr(10));
    const auto bodies = accepted.take(1);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(text_of(bodies[0]), "split header");
}

TEST_F(Framing, BodyDribbledInSmallPiecesArrivesWhole)
{
    auto raw = raw_client();
    auto accepted = accept_next();
    std::string body;
    for (int i = 0; i < 300; ++i)
        body.push_back(static_cast<char>('a' + i % 26));
    const std::string message = framed(body);
    const int reader = accepted.connection->socket->native_handle();
    // With 16 header bytes and 300 body bytes this makes 46 pieces. The third holds the last two
    // header bytes and the first five of the body, so the boundary between them falls inside a
    // read, and the last piece is a single byte.
    for (std::size_t at = 0; at < message.size(); at += 7)
        ASSERT_TRUE(write_piece(raw, message.substr(at, 7), reader)) << at;
    const auto bodies = accepted.take(1);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(text_of(bodies[0]), body);
}

TEST_F(Framing, ManyMessagesInOneWriteArriveInOrderWithOneNotificationEach)
{
    auto raw = raw_client();
    auto accepted = accept_next();
    std::vector<std::string> sent;
    std::string stream;
    for (int i = 0; i < 100; ++i) {
        // Every seventh body is empty; the reserved field carries noise the receiver must ignore.
        sent.push_back(i % 7 == 0 ? std::string() : "message " + std::to_string(i));
        stream += framed(sent.back(), i % 2 ? 0xdeadbeefcafef00dull : 0);
    }
    write_all(raw, stream);
    const auto bodies = accepted.take(sent.size());
    ASSERT_EQ(bodies.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(text_of(bodies[i]), sent[i]) << i;
    // Taking the hundred bodies has used up their notifications; one more would mean that
    // something was announced twice.
    EXPECT_FALSE(accepted.notified->wait_for_order(50ms));
}

TEST_F(Framing, EmptyBodyIsDeliveredBeforeAnyFurtherByte)
{
    auto raw = raw_client();
    auto accepted = accept_next();
    // Nothing follows the header, so a receiver that waited for another byte before completing the
    // message would leave the take below without a body.
    write_all(raw, header_bytes(0));
    const auto bodies = accepted.take(1);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_TRUE(bodies[0].data->empty());
    EXPECT_TRUE(accepted.connection->is_connected());
}

TEST_F(Framing, PeerClosingMidBodyEndsReceivingWithoutAPartialBody)
{
    // Held by pointer so that the reset below can destroy the socket, and thereby close it, in the
    // middle of the test.
    auto raw = std::make_unique<tcp::socket>(raw_client());
    auto accepted = accept_next();
    write_all(*raw, framed("whole"));
    write_all(*raw, header_bytes(1000) + std::string(500, 'p'));
    raw.reset();
    // Two are requested though only one is complete: the take has to come back with just the
    // first, and the 500 bytes of the second must not appear as a body.
    const auto bodies = accepted.take(2);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(text_of(bodies[0]), "whole");
    EXPECT_TRUE(accepted.connection->get_receiver()->get_packets()->empty());
    EXPECT_FALSE(accepted.connection->is_connected());
    EXPECT_TRUE(accepted.connection->get_receiver()->async_wait_for_end(10000ms));
    // Waiting again for the same end does not block.
    EXPECT_TRUE(accepted.connection->get_receiver()->async_wait_for_end(10000ms));
}

TEST_F(Framing, AnnouncementUpToTheLimitIsAcceptedAndBeyondItRefused)
{
    const std::uint64_t limit = lib::net::PacketHeader::max_body_size;
    // The refusal text below spells this limit out as 1073741824, so a change of the constant has
    // to be made in both places.
    ASSERT_EQ(limit, std::uint64_t(1) << 30);
    const struct {
        std::uint64_t announced;
        bool accepted;
    } cases[] = {{limit, true}, {limit + 1, false}, {~std::uint64_t(0), false}};
    // The largest 64-bit length is included because arithmetic on it wraps: adding the 16 header
    // bytes would give 15, which a careless comparison would accept.
    for (const auto& c : cases) {
        auto raw = raw_client();
        auto accepted = accept_next();
        const int reader = accepted.connection->socket->native_handle();
        // Capturing starts before the write, since the refusal can be logged as soon as the header
        // has been read.
        StdoutCapture capture;
        write_all(raw, header_bytes(c.announced) + "some body bytes");
        const std::string refusal = "receive_handler: Announced body of " + std::to_string(c.announced) +
                                    " bytes exceeds the limit of 1073741824 bytes, closing connection";
        if (c.accepted) {
            // Reading goes on after the header: a further piece is read as part of the body
            // (handlers run one after another, so the header was judged before this read).
            EXPECT_TRUE(write_piece(raw, std::string(4096, 'b'), reader)) << c.announced;
            EXPECT_TRUE(write_piece(raw, std::string(4096, 'c'), reader)) << c.announced;
            EXPECT_TRUE(accepted.connection->is_connected()) << c.announced;
            // Only 15 + 8192 bytes of the announced 1 GiB have been sent, so no body may be queued
            // yet.
            EXPECT_TRUE(accepted.connection->get_receiver()->get_packets()->empty()) << c.announced;
            EXPECT_EQ(capture.stop().find(refusal), std::string::npos) << c.announced;
            continue;
        }
        EXPECT_TRUE(accepted.take(1).empty());
        EXPECT_TRUE(accepted.connection->get_receiver()->async_wait_for_end(10000ms));
        const std::string log = capture.stop();
        EXPECT_FALSE(accepted.connection->is_connected());
        EXPECT_NE(log.find(refusal), std::string::npos) << log;
        // The peer sees the link end.
        char byte;
        boost::system::error_code ec;
        raw.read_some(boost::asio::buffer(&byte, 1), ec);
        // Any error will do, not just end of file: closing a socket that still has unread input
        // can reach the peer as a reset.
        EXPECT_TRUE(ec);
    }
}

TEST_F(Framing, SentMessageIsLengthZerosAndBody)
{
    // A plain peer on the test side reads what the lib sender writes.
    PlainPeerLink link(raw_io);
    auto& client = link.client;
    auto& peer = link.peer;

    ASSERT_TRUE(client->get_sender()->send(Packet(std::string("hello"))));
    // A packet without content still goes out as a header, here sixteen zero bytes.
    ASSERT_TRUE(client->get_sender()->send(Packet()));
    std::string wire(16 + 5 + 16, '\0');
    // Blocks until all 37 bytes are there. Comparing both messages in one string also shows that
    // nothing is sent between them.
    boost::asio::read(peer, boost::asio::buffer(&wire[0], wire.size()));
    EXPECT_EQ(wire, header_bytes(5) + "hello" + header_bytes(0));
}

TEST_F(Framing, LargeBodiesCrossManyReadsAndArriveWhole)
{
    // 64 MiB and 256 MiB; the second is well above anything the link carries in practice.
    for (const std::size_t size : {std::size_t(64) << 20, std::size_t(256) << 20}) {
        auto client = lib_client();
        auto accepted = accept_next();
        // Each 4096-byte step is stamped with its index modulo 256, so a block that lands in the
        // wrong place is noticed without filling every byte. The last stamp lies 4096 bytes before
        // the end, hence the separate mark on the final byte.
        auto body = std::make_shared<Packet::buffer_type>(size);
        for (std::size_t i = 0; i < size; i += 4096)
            (*body)[i] = static_cast<char>(i >> 12);
        body->back() = 'z';
        // The body is far larger than the socket buffers, so the send can block until the other
        // side reads; on its own thread, it leaves the test free to take the body meanwhile.
        auto sending = std::async(std::launch::async, [&] { return client->get_sender()->send(Packet(body)); });
        const auto bodies = accepted.take(1, 120000ms);
        ASSERT_EQ(sending.wait_for(120s), std::future_status::ready);
        EXPECT_TRUE(sending.get());
        ASSERT_EQ(bodies.size(), 1u);
        ASSERT_EQ(bodies[0].data->size(), size);
        EXPECT_TRUE(*bodies[0].data == *body);
    }
}

TEST_F(Framing, ConcurrentSendersNeverInterleaveBodies)
{
    auto client = lib_client();
    auto accepted = accept_next();
    const int senders = 8;
    const int per_sender = 40;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int s = 0; s < senders; ++s) {
        threads.emplace_back([&, s] {
            for (int i = 0; i < per_sender; ++i) {
                // Sender id, sequence number, then a fill of the sender id; some bodies span reads.
                const std::size_t size = 2 + static_cast<std::size_t>((i * 7919 + s * 104729) % 300000);
                // The 2 added to the size keeps room for the id and sequence bytes: sender 0
                // starts with a bare 2-byte body, sender 1 with one of 104731 bytes.
                std::string body(size, static_cast<char>('A' + s));
                body[1] = static_cast<char>(i);
                if (!client->get_sender()->send(Packet(body)))
                    ++failures;
            }
        });
    }
    const auto bodies = accepted.take(senders * per_sender, 60000ms);
    // The join comes before the fatal assertion on the count, because returning from the test with
    // joinable threads would terminate the process.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    ASSERT_EQ(bodies.size(), static_cast<std::size_t>(senders * per_sender));
    std::map<char, int> next_sequence;
    for (const auto& packet : bodies) {
        const auto& bytes = *packet.data;
        const char sender = bytes[0];
        // A new sender's counter starts at zero. Bodies of different senders may arrive in any
        // order, but those of one sender must keep the order in which it sent them.
        EXPECT_EQ(bytes[1], static_cast<char>(next_sequence[sender]++));
        // One foreign byte in the fill lowers the count, which is how mixed bodies show up. A
        // 2-byte body has no fill and compares zero with zero.
        EXPECT_EQ(std::count(bytes.begin() + 2, bytes.end(), sender), static_cast<long>(bytes.size() - 2));
    }
    EXPECT_EQ(next_sequence.size(), static_cast<std::size_t>(senders));
}

TEST_F(Framing, ClientSideConnectionReceivesOnItsOwnLoop)
{
    // The same receiver serves a connection that this side opened.
    auto client = lib_client();
    auto accepted = accept_next();
    auto received = std::make_shared<lib::Waiter>();
    // The waiter is attached before receiving is armed, so no arrival can come ahead of it.
    client->get_receiver()->notifier = received;
    client->get_receiver()->async_receive();
    std::thread loop([this] { client_task->start(); });

    ASSERT_TRUE(accepted.connection->get_sender()->send(Packet(std::string("reply"))));
    EXPECT_TRUE(received->wait_for_order(10000ms));
    lib::net::Packet packet;
    // try_pop does not wait, so it may run only after the notification above.
    ASSERT_TRUE(client->get_receiver()->get_packets()->try_pop(packet));
    EXPECT_EQ(text_of(packet), "reply");

    // The server closing its end ends the client's chain and tells its consumer.
    accepted.connection->close();
    EXPECT_TRUE(received->wait_for_order(10000ms));
    EXPECT_TRUE(client->get_receiver()->async_wait_for_end(10000ms));
    EXPECT_FALSE(client->is_connected());
    // The loop thread returns only when start() does, so the stop has to come before the join.
    client_task->stop();
    loop.join();
}

TEST_F(Framing, CloseTwiceAndSendAfterClose)
{
    // A plain peer, so that the only lib connection logging here is the one under test.
    PlainPeerLink link(raw_io);
    auto& client = link.client;
    auto& peer = link.peer;
    // These bytes are still unread in the client when it closes. That can turn a plain close into
    // a reset, yet the peer is expected to see an orderly end of file below.
    write_all(peer, "unread bytes");

    StdoutCapture capture;
    client->close();
    client->close();
    EXPECT_FALSE(client->is_connected());
    EXPECT_FALSE(client->get_sender()->send(Packet(std::string("late"))));
    const std::string log = capture.stop();
    std::size_t closing = 0;
    for (std::size_t at = log.find("close: Connection is closing"); at != std::string::npos;
         at = log.find("close: Connection is closing", at + 1))
        ++closing;
    // Both calls log the line, the second one on an already closed connection too; searching on
    // from at + 1 keeps one hit from being counted twice.
    EXPECT_EQ(closing, 2u) << log;
    EXPECT_NE(log.find("send: Could not send packet header"), std::string::npos) << log;
    // The peer sees the end of the stream.
    char byte;
    boost::system::error_code ec;
    peer.read_some(boost::asio::buffer(&byte, 1), ec);
    EXPECT_EQ(ec, boost::asio::error::eof);
}

TEST(Connection, ReceiverAndSenderNeedASharedOwner)
{
    auto task = std::make_shared<lib::net::IOServiceTask>();
    lib::net::tcp::Connection unowned(task);
    EXPECT_FALSE(unowned.is_connected());
    // The object lives on the stack with no shared_ptr owning it, so asking for a shared reference
    // to it throws instead of giving out a dangling one.
    EXPECT_THROW(unowned.get_receiver(), std::bad_weak_ptr);
    EXPECT_THROW(unowned.get_sender(), std::bad_weak_ptr);

    auto owned = std::make_shared<lib::net::tcp::Connection>(task);
    // Repeated calls must return the same object, so that callers share one receiver and one
    // sender per connection.
    EXPECT_EQ(owned->get_receiver(), owned->get_receiver());
    EXPECT_EQ(owned->get_sender(), owned->get_sender());
    // Never armed: the wait returns at once, and again for a second caller.
    EXPECT_TRUE(owned->get_receiver()->async_wait_for_end(10000ms));
    EXPECT_TRUE(owned->get_receiver()->async_wait_for_end(10000ms));
}

TEST(IOServiceTask, StopEndsStartAndALaterStartRunsNewWork)
{
    StdoutCapture quiet;
    lib::net::IOServiceTask task;
    for (int round = 0; round < 2; ++round) {
        std::promise<void> ran;
        // Posted before the loop runs, the handler waits in the queue until start() picks it up.
        // The second round shows that the earlier stop does not keep new work from running.
        boost::asio::post(task.get_io_service(), [&] { ran.set_value(); });
        auto running = std::async(std::launch::async, [&] { task.start(); });
        ASSERT_EQ(ran.get_future().wait_for(10s), std::future_status::ready) << round;
        task.stop();
        ASSERT_EQ(running.wait_for(10s), std::future_status::ready) << round;
    }
    // A stop that comes before start() is not lost.
    task.stop();
    auto running = std::async(std::launch::async, [&] { task.start(); });
    // Both earlier starts have returned, so the stop above met no running loop; this start() must
    // still honour it and return.
    EXPECT_EQ(running.wait_for(10s), std::future_status::ready);
}

} // namespace
