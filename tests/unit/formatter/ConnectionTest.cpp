// The server connection adapter over a real loopback link.

#include "Loopback.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace {

bool send_text(formatter::resolver::Connection& connection, const std::string& text)
{
    return connection.send(lib::types::MyVectorBasic<char>(text));
}

std::string text_of(const std::shared_ptr<lib::types::MyVectorBasic<char>>& body)
{
    return body ? body->to_string() : std::string("<none>");
}

struct Counter : lib::Notifier {
    bool notify() override
    {
        ++calls;
        return false;
    }
    // Atomic because the blocked reader runs on a thread other than the one that checks the count.
    std::atomic<int> calls{0};
};

} // namespace

TEST(TCPServer, BodiesComeInOrderAndAFurtherReadBlocksUntilCancelled)
{
    ftest::Loopback link;
    ASSERT_TRUE(send_text(*link.far, "one"));
    // An empty body is a message of its own: it is read as "" in its place between the other two,
    // not as null.
    ASSERT_TRUE(send_text(*link.far, ""));
    ASSERT_TRUE(send_text(*link.far, "three"));
    EXPECT_EQ("one", text_of(link.near->receive()));
    EXPECT_EQ("", text_of(link.near->receive()));
    EXPECT_EQ("three", text_of(link.near->receive()));

    auto blocked = std::async(std::launch::async, [&] { return link.near->receive(); });
    EXPECT_EQ(std::future_status::timeout, blocked.wait_for(std::chrono::milliseconds(100)));
    link.near->cancel_receive();
    ASSERT_EQ(std::future_status::ready, blocked.wait_for(std::chrono::seconds(10)));
    EXPECT_EQ(nullptr, blocked.get());
}

TEST(TCPServer, CancelWithABodyQueuedLeavesOneEmptyRead)
{
    ftest::Loopback link;
    ASSERT_TRUE(send_text(*link.far, "body"));
    auto packets = link.near_tcp->get_receiver()->get_packets();
    // Waits up to 10 s (2000 times 5 ms) for the body to reach the queue. A cancel that came
    // before the body would test another order.
    for (int i = 0; i < 2000 && packets->empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(packets->empty());
    // The cancel neither drops the queued body nor closes the link. It is used up by the one null
    // read that follows the body.
    link.near->cancel_receive();
    EXPECT_EQ("body", text_of(link.near->receive()));
    EXPECT_EQ(nullptr, link.near->receive());
    EXPECT_TRUE(link.near->is_valid());
}

TEST(TCPServer, LostLinkWakesReadersAndTellsTheNotifierEachTime)
{
    ftest::Loopback link;
    auto counter = std::make_shared<Counter>();
    link.near->set_notifier(counter);

    auto blocked = std::async(std::launch::async, [&] { return link.near->receive(); });
    link.far->close();
    ASSERT_EQ(std::future_status::ready, blocked.wait_for(std::chrono::seconds(10)));
    EXPECT_EQ(nullptr, blocked.get());
    EXPECT_GE(counter->calls.load(), 1);
    EXPECT_FALSE(link.near->is_valid());

    const int before = counter->calls.load();
    EXPECT_EQ(nullptr, link.near->receive());
    EXPECT_EQ(nullptr, link.near->receive());
    link.near->cancel_receive();
    // Two reads and one cancel on the lost link must each notify: with 1 call before them, the
    // count must reach at least 4.
    EXPECT_GE(counter->calls.load(), before + 3);
    EXPECT_FALSE(send_text(*link.near, "late"));
}

// The same loss with no notifier set, this time closed from the near side: repeated reads return
// null at once and nothing else is needed.
TEST(TCPServer, LostLinkWithoutNotifierOnlyWakesTheReader)
{
    ftest::Loopback link;
    link.near->close();
    EXPECT_FALSE(link.near->is_valid());
    EXPECT_EQ(nullptr, link.near->receive());
    EXPECT_EQ(nullptr, link.near->receive());
}
