// The receive loop over real loopback connections, with several loops in one process.

#include "Loopback.h"
#include "JsonValues.h"
#include "TestSupport.h"
#include "TestTemplates.h"

#include "formatter/resolver/Message.h"
#include "formatter/resolver/Notifier.h"
#include "formatter/resolver/commun/ForwardPacket.h"
#include "formatter/resolver/commun/UnfitReply.h"
#include "formatter/resolver/formatter/JSON.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using formatter::resolver::CodePair;
using formatter::resolver::commun::ForwardPacket;
using formatter::resolver::commun::Response;
using formatter::temp::value::IntValue;
using formatter::temp::value::StringValue;
using formatter::trans::ReverseTransaction;
using formatter::trans::holder::ConcreteTransactionHolder;

namespace {

using ftest::DirectMessage;
using ftest::envelope;
using ftest::ReverseMessage;

constexpr auto bound = std::chrono::seconds(20);

const std::string setup_id = ConcreteTransactionHolder<ftest::SetupTransaction>().id();
const std::string begin_id = ConcreteTransactionHolder<ftest::BeginTransaction>().id();
const std::string call_id = ConcreteTransactionHolder<ftest::CallTransaction>().id();

const std::string ack = R"({"type":"ack","ack":"ack"})";
const std::string setup_data = R"({"url":"u","cache_path":"/c","width":"1","heigth":"2"})";
const std::string call_data = R"({"function_name":"f","argument":"a"})";

bool send_raw(formatter::resolver::Connection& connection, const std::string& body)
{
    return connection.send(lib::types::MyVectorBasic<char>(body));
}

// Records what the loop hands over; may answer requests and end the loop.
class Recorder : public formatter::resolver::Notifier {
public:
    /// Ends the loop after `end_after` notifications (0: never).
    explicit Recorder(int end_after = 0) : end_after(end_after) {}
    bool notify() override
    {
        std::shared_ptr<formatter::trans::TransactionHolder> accepted;
        std::shared_ptr<formatter::resolver::Connection> from;
        {
            std::lock_guard<std::mutex> lock(*mutex);
            accepted = holder;
            from = connection;
            ids.push_back(holder->id());
            pairs.push_back(code_pair);
        }
        if (answer) {
            DirectMessage message(from);
            auto reply = message.create_response(accepted);
            reply.as<formatter::parser::modifier::OneOf<>>().choose<ftest::Yes>();
            reply.send();
        }
        ++count;
        return false;
    }
    bool end_receive_loop() override { return end_after > 0 && count >= end_after; }

    std::atomic<int> count{0};
    int end_after = 0;
    bool answer = false;
    std::vector<std::string> ids;
    std::vector<CodePair> pairs;
};

// One receive loop on a thread of its own.
class Loop {
public:
    Loop(Response response, int flags) : response(std::move(response)), flags(flags)
    {
        thread = std::thread([this] {
            try {
                promise.set_value(this->response.receive(this->flags));
            } catch (...) {
                promise.set_exception(std::current_exception());
            }
        });
    }
    // A loop still running here means a test failed already: end it instead of hanging.
    ~Loop()
    {
        if (!done(std::chrono::milliseconds(0))) {
            response.receive_cancel(thread.get_id());
            response.connection->close();
        }
        thread.join();
    }
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    /// Whether the loop has returned (within `within`); true once its result was taken.
    bool done(std::chrono::milliseconds within = bound)
    {
        return !future.valid() || future.wait_for(within) == std::future_status::ready;
    }
    CodePair result() { return future.get(); }

    Response response;
    const int flags;
    std::promise<CodePair> promise;
    std::future<CodePair> future = promise.get_future();
    std::thread thread;
};

// Waits (bounded) until a loop of `connection` has taken the reader's turn: a body sent from now
// on is read by that loop first.
bool reader_active(formatter::resolver::Connection& connection)
{
    for (int i = 0; i < 4000; ++i) {
        if (connection.forward_packet().reader_active())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool loops_running(formatter::resolver::Connection& connection, std::size_t count)
{
    for (int i = 0; i < 4000; ++i) {
        if (connection.forward_packet().running_loop_count() == count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Waits for a body on the peer's side (outside any receive loop).
std::string read_peer(formatter::resolver::Connection& connection)
{
    auto body = connection.receive();
    return body ? body->to_string() : std::string();
}

class ReceiveLoop : public ::testing::Test {
protected:
    void TearDown() override
    {
        EXPECT_TRUE(link.near->forward_packet().queued().empty()) << "a message was left in the queue";
        EXPECT_EQ(0u, link.near->forward_packet().running_loop_count());
    }

    ftest::Loopback link;
    DirectMessage direct{link.near};
    ReverseMessage reverse{link.near};
};

} // namespace

TEST_F(ReceiveLoop, RequestThenReply)
{
    auto request = reverse.create_request<ftest::CallTransaction>();
    request["function_name"].set(StringValue("f"));
    request["argument"].set(StringValue("a"));
    ASSERT_TRUE(request.send());
    EXPECT_EQ(envelope(call_id, call_data), read_peer(*link.far));

    auto recorder = std::make_shared<Recorder>();
    recorder->answer = true;
    auto response = request.response();
    response.notifier = recorder;
    Loop loop(response, 15);

    ASSERT_TRUE(send_raw(*link.far, envelope(setup_id, setup_data)));
    EXPECT_EQ(envelope(setup_id, ack), read_peer(*link.far)) << "the notifier answered the request";
    ASSERT_TRUE(send_raw(*link.far, envelope(call_id, R"({"type":"message","code":"7","response":"r"})")));

    ASSERT_TRUE(loop.done());
    const CodePair pair = loop.result();
    EXPECT_EQ(1, pair.category);
    EXPECT_EQ(3, pair.code);
    ASSERT_EQ(2, recorder->count.load());
    EXPECT_EQ(setup_id, recorder->ids[0]);
    EXPECT_EQ(0, recorder->pairs[0].code);
    EXPECT_EQ(3, recorder->pairs[1].code);
    EXPECT_EQ(7, formatter::resolver::Specifier(request.holder->response()->result())["code"].get<IntValue>());
}

// The parameter: the peer closes the link right after the reply, before its owner has looked.
class WrongLoop : public ReceiveLoop, public ::testing::WithParamInterface<bool> {};

TEST_P(WrongLoop, HandsTheReplyToTheRightOne)
{
    const bool peer_closes = GetParam();
    auto begin = direct.create_request<ftest::BeginTransaction>();
    Loop wrong(begin.response(), 8);
    ASSERT_TRUE(reader_active(*link.near));

    auto setup = direct.create_request<ftest::SetupTransaction>();
    Loop right(setup.response(), 8);
    ASSERT_TRUE(loops_running(*link.near, 2));

    // Only the loop blocked in the read can take this reply; it must hand it on.
    ASSERT_TRUE(send_raw(*link.far, envelope(setup_id, ack)));
    if (peer_closes)
        link.far->close();
    ASSERT_TRUE(right.done());
    EXPECT_EQ(1, right.result().code);
    if (peer_closes) {
        ASSERT_TRUE(wrong.done());
        EXPECT_FALSE(static_cast<bool>(wrong.result()));
        return;
    }
    EXPECT_FALSE(wrong.done(std::chrono::milliseconds(50)));

    ASSERT_TRUE(send_raw(*link.far, envelope(begin_id, R"({"0":"client_end"})")));
    ASSERT_TRUE(wrong.done());
    const CodePair pair = wrong.result();
    EXPECT_EQ(1, pair.category);
    EXPECT_EQ(4, pair.code);
}

INSTANTIATE_TEST_SUITE_P(ReceiveLoop, WrongLoop, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("PeerClosesRightAfterTheReply")
                                               : std::string("LinkStaysOpen");
                         });

TEST_F(ReceiveLoop, RequestDuringAReplyWaitStaysForTheLoopThatAnswersIt)
{
    // A reply wait whose storage knows the callback id only as a reply, and one whose storage
    // accepts setup requests but has no notifier: neither may use up the requests.
    auto wait = reverse.create_request<ftest::CallTransaction>().response();
    Loop reply_wait(wait, 15);
    ASSERT_TRUE(reader_active(*link.near));

    auto recorder = std::make_shared<Recorder>();
    auto service = direct.create_response(nullptr);
    service.notifier = recorder;
    Loop callbacks(service, 14);

    auto acceptor_recorder = std::make_shared<Recorder>();
    auto acceptor = reverse.create_response(nullptr);
    acceptor.notifier = acceptor_recorder;
    Loop configuration(acceptor, 14);
    ASSERT_TRUE(loops_running(*link.near, 3));

    ASSERT_TRUE(send_raw(*link.far, envelope(call_id, call_data)));
    ASSERT_TRUE(send_raw(*link.far, envelope(setup_id, setup_data)));
    for (int i = 0; i < 2000 && (recorder->count < 1 || acceptor_recorder->count < 1); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(1, recorder->count.load());
    EXPECT_EQ(1, acceptor_recorder->count.load());

    ASSERT_TRUE(send_raw(*link.far, envelope(call_id, ack)));
    ASSERT_TRUE(reply_wait.done());
    EXPECT_EQ(1, reply_wait.result().code);

    callbacks.response.receive_cancel(callbacks.thread.get_id());
    ASSERT_TRUE(callbacks.done());
    configuration.response.receive_cancel(configuration.thread.get_id());
    ASSERT_TRUE(configuration.done());
    EXPECT_FALSE(static_cast<bool>(callbacks.result()));
    EXPECT_FALSE(static_cast<bool>(configuration.result()));
}

TEST_F(ReceiveLoop, CancelEndsOnlyTheNamedLoop)
{
    auto first = direct.create_request<ftest::SetupTransaction>();
    Loop cancelled(first.response(), 15);
    ASSERT_TRUE(reader_active(*link.near));
    auto second = direct.create_request<ftest::BeginTransaction>();
    Loop other(second.response(), 15);
    ASSERT_TRUE(loops_running(*link.near, 2));

    cancelled.response.receive_cancel(cancelled.thread.get_id());
    ASSERT_TRUE(cancelled.done());
    EXPECT_FALSE(static_cast<bool>(cancelled.result()));
    EXPECT_FALSE(other.done(std::chrono::milliseconds(100)));

    // The other loop reads normally afterwards.
    ASSERT_TRUE(send_raw(*link.far, envelope(begin_id, R"({"0":"client_end"})")));
    ASSERT_TRUE(other.done());
    EXPECT_EQ(4, other.result().code);
}

TEST_F(ReceiveLoop, CancelIsSeenAtTheNextPass)
{
    // Over a connection whose read never blocks (the cancel finds the loop between passes) and
    // over the real link (the cancel finds it blocked in its read).
    const std::shared_ptr<formatter::resolver::Connection> connections[] = {std::make_shared<ftest::MemoryConnection>(),
                                                                            link.near};
    for (const auto& connection : connections) {
        DirectMessage message(connection);
        Loop loop(message.create_request<ftest::SetupTransaction>().response(), 15);
        ASSERT_TRUE(loops_running(*connection, 1));
        loop.response.receive_cancel(loop.thread.get_id());
        ASSERT_TRUE(loop.done());
        EXPECT_FALSE(static_cast<bool>(loop.result()));
        EXPECT_FALSE(loop.response.cancel_pending()) << "the loop cleared its cancel";
    }
}

TEST_F(ReceiveLoop, NotifierEndsTheLoop)
{
    auto recorder = std::make_shared<Recorder>(1);
    auto acceptor = reverse.create_response(nullptr);
    acceptor.notifier = recorder;
    Loop loop(acceptor, 14);

    ASSERT_TRUE(send_raw(*link.far, envelope(begin_id, R"({"0":"client_start"})")));
    ASSERT_TRUE(loop.done());
    EXPECT_FALSE(static_cast<bool>(loop.result()));
    ASSERT_EQ(1, recorder->count.load());
    EXPECT_EQ(begin_id, recorder->ids[0]);
    EXPECT_TRUE(loop.response.end_loop);
    EXPECT_FALSE(static_cast<bool>(loop.response.receive(14))) << "an ended response stays ended";
}

TEST_F(ReceiveLoop, ClosedConnectionEndsTheLoopAndTellsTheNotifier)
{
    struct Lost : lib::Notifier {
        bool notify() override
        {
            ++calls;
            return false;
        }
        std::atomic<int> calls{0};
    };
    auto lost = std::make_shared<Lost>();
    link.near->set_notifier(lost);

    Loop loop(direct.create_request<ftest::SetupTransaction>().response(), 15);
    ASSERT_TRUE(reader_active(*link.near));
    link.far->close();
    ASSERT_TRUE(loop.done());
    EXPECT_FALSE(static_cast<bool>(loop.result()));
    EXPECT_GE(lost->calls.load(), 1);
    EXPECT_FALSE(link.near->is_valid());
    EXPECT_FALSE(send_raw(*link.near, "x"));

    // A later loop on the lost link ends at once and tells the notifier again.
    const int before = lost->calls.load();
    EXPECT_FALSE(static_cast<bool>(direct.create_request<ftest::SetupTransaction>().response().receive(15)));
    EXPECT_GT(lost->calls.load(), before);
}

TEST_F(ReceiveLoop, BadBodiesCloseTheConnectionOrAreQueued)
{
    enum Outcome { closes, ends_the_wait, passed_over };
    struct Case {
        const char* name;
        std::string body;
        Outcome outcome;
    };
    // Well-formed envelopes of as many values as the reader takes (the top object, "id", "data",
    // "a" and its elements) and of one more, which is refused before its tree is built.
    const std::size_t bound = formatter::resolver::formatter::JSON::max_values;
    const std::string at_the_bound =
        envelope("no such transaction", "{\"a\":[" + tavrin::test::number_list(bound - 4) + "]}");
    const std::string too_many_values =
        envelope("no such transaction", "{\"a\":[" + tavrin::test::number_list(bound - 3) + "]}");
    const Case cases[] = {
        {"not JSON", "not json", closes},
        {"cut JSON", "{\"id\":\"x\",\"data\":{", closes},
        {"no data", R"({"id":"x"})", closes},
        {"no id", R"({"data":{}})", closes},
        {"nested too deeply", std::string(100000, '['), closes},
        {"too many values", too_many_values, closes},
        {"unknown id", envelope("no such transaction", setup_data), passed_over},
        {"data is a text", R"({"id":"x","data":"y"})", passed_over},
        {"values up to the bound", at_the_bound, passed_over},
        // Under the awaited id but no message of its transaction: no reply is coming.
        {"unexpected keys", envelope(setup_id, R"({"type":"ack","code":"1"})"), ends_the_wait},
        {"non-string leaf", envelope(setup_id, R"({"type":{"a":"b"},"ack":"ack"})"), ends_the_wait},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ftest::Loopback own;
        DirectMessage message(own.near);
        auto setup = message.create_request<ftest::SetupTransaction>();
        Loop loop(setup.response(), 15);
        ASSERT_TRUE(send_raw(*own.far, c.body));
        if (c.outcome == ends_the_wait) {
            ASSERT_TRUE(loop.done());
            EXPECT_THROW(loop.result(), formatter::resolver::commun::UnfitReply);
            EXPECT_TRUE(own.near->is_valid());
        } else if (c.outcome == closes) {
            ASSERT_TRUE(loop.done());
            EXPECT_FALSE(static_cast<bool>(loop.result()));
            for (int i = 0; i < 1000 && own.near->is_valid(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_FALSE(own.near->is_valid());
        } else {
            // The stray body is passed over; the loop still gets its reply.
            ASSERT_TRUE(send_raw(*own.far, envelope(setup_id, ack)));
            ASSERT_TRUE(loop.done());
            EXPECT_EQ(1, loop.result().code);
        }
    }
}

TEST_F(ReceiveLoop, LeftOverWakeUpsDoNotEndALoop)
{
    // Wake-ups that no read consumed (cancels meant for other loops) give empty reads on a live
    // link; the loop reads again instead of ending.
    link.near->cancel_receive();
    link.near->cancel_receive();
    auto setup = direct.create_request<ftest::SetupTransaction>();
    Loop loop(setup.response(), 15);
    EXPECT_FALSE(loop.done(std::chrono::milliseconds(200)));
    ASSERT_TRUE(send_raw(*link.far, envelope(setup_id, R"({"type":"nack","nack":"nack"})")));
    ASSERT_TRUE(loop.done());
    const CodePair pair = loop.result();
    EXPECT_EQ(0, pair.category);
    EXPECT_EQ(2, pair.code);
}

TEST_F(ReceiveLoop, UnusedBodiesAreBoundedAndReadingGoesOn)
{
    // A flood of bodies that no loop takes, then the reply a loop waits for: the loop still gets
    // its reply (reading goes on), and only the newest bodies within the bounds stay queued.
    struct Case {
        const char* name;
        std::size_t count;
        std::size_t padding;
        // Reading megabytes of JSON takes a while in the sanitized build.
        std::chrono::seconds within;
    };
    const std::size_t mib = std::size_t(1) << 20;
    const Case cases[] = {
        {"many small bodies", ForwardPacket::max_queued_bodies + 10, 16, bound},
        {"a few large bodies", ForwardPacket::max_queued_bytes / (4 * mib) + 1, 4 * mib, std::chrono::seconds(150)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ftest::Loopback own;
        DirectMessage message(own.near);
        auto setup = message.create_request<ftest::SetupTransaction>();
        Loop loop(setup.response(), 8);
        const std::string padding(c.padding, 'p');
        auto stray = [&](std::size_t n) {
            return envelope("no such transaction", R"({"n":")" + std::to_string(n) + R"(","pad":")" + padding + "\"}");
        };
        for (std::size_t n = 0; n < c.count; ++n)
            ASSERT_TRUE(send_raw(*own.far, stray(n)));
        ASSERT_TRUE(send_raw(*own.far, envelope(setup_id, ack)));
        ASSERT_TRUE(loop.done(c.within));
        EXPECT_EQ(1, loop.result().code);

        auto& loops = own.near->forward_packet();
        const auto queued = loops.queued();
        ASSERT_FALSE(queued.empty());
        EXPECT_LE(queued.size(), ForwardPacket::max_queued_bodies);
        EXPECT_LE(loops.queued_bytes(), ForwardPacket::max_queued_bytes);
        // The oldest went first: what stays is the newest, in order.
        const std::size_t first = c.count - queued.size();
        for (std::size_t i = 0; i < queued.size(); ++i)
            ASSERT_EQ(stray(first + i), queued[i]->to_string()) << i;
        EXPECT_GT(first, 0u);
    }
}

TEST_F(ReceiveLoop, RequestDuringOnlyAReplyWaitWaitsForItsLoop)
{
    // The reply wait is the only loop when the request comes; the loop that answers requests
    // starts only after the wait has ended.
    auto wait = reverse.create_request<ftest::CallTransaction>().response();
    Loop reply_wait(wait, 15);
    ASSERT_TRUE(reader_active(*link.near));
    ASSERT_TRUE(send_raw(*link.far, envelope(call_id, call_data)));
    ASSERT_TRUE(send_raw(*link.far, envelope(call_id, ack)));
    ASSERT_TRUE(reply_wait.done());
    EXPECT_EQ(1, reply_wait.result().code);

    auto recorder = std::make_shared<Recorder>(1);
    auto service = direct.create_response(nullptr);
    service.notifier = recorder;
    Loop callbacks(service, 14);
    ASSERT_TRUE(callbacks.done());
    ASSERT_EQ(1, recorder->count.load());
    EXPECT_EQ(call_id, recorder->ids[0]);
}

TEST_F(ReceiveLoop, ReplyReadByAnotherLoopWaitsForItsCall)
{
    // The reply comes before the call that sent the request starts its wait, and another loop
    // reads it (that loop takes the request sent next, so it has passed the reply over). The
    // reply is kept while the call goes on; once the call has ended, a late reply is dropped
    // and the next call of the transaction gets its own.
    for (const bool call_ended : {false, true}) {
        SCOPED_TRACE(call_ended ? "call ended" : "call going on");
        ftest::Loopback own;
        DirectMessage message(own.near);
        auto recorder = std::make_shared<Recorder>(1);
        auto service = message.create_response(nullptr);
        service.notifier = recorder;

        auto setup = std::make_unique<formatter::resolver::commun::RequestSender>(
            message.create_request<ftest::SetupTransaction>());
        (*setup)["url"].set(StringValue("u"));
        (*setup)["cache_path"].set(StringValue("/c"));
        (*setup)["width"].set(IntValue(1));
        (*setup)["heigth"].set(IntValue(2));
        ASSERT_TRUE(setup->send());
        EXPECT_FALSE(read_peer(*own.far).empty());
        if (call_ended)
            setup.reset();

        {
            Loop callbacks(service, 14);
            ASSERT_TRUE(reader_active(*own.near));
            ASSERT_TRUE(send_raw(*own.far, envelope(setup_id, ack)));
            ASSERT_TRUE(send_raw(*own.far, envelope(call_id, call_data)));
            ASSERT_TRUE(callbacks.done());
            ASSERT_EQ(1, recorder->count.load());
        }

        if (call_ended) {
            EXPECT_TRUE(own.near->forward_packet().queued().empty()) << "the late reply was dropped";
            auto next = message.create_request<ftest::SetupTransaction>();
            Loop wait(next.response(), 8);
            ASSERT_TRUE(send_raw(*own.far, envelope(setup_id, R"({"type":"nack","nack":"nack"})")));
            ASSERT_TRUE(wait.done());
            EXPECT_EQ(2, wait.result().code);
        } else {
            Loop wait(setup->response(), 8);
            ASSERT_TRUE(wait.done());
            EXPECT_EQ(1, wait.result().code);
        }
        EXPECT_TRUE(own.near->forward_packet().queued().empty());
    }
}

TEST_F(ReceiveLoop, ConnectionsDoNotWaitForEachOther)
{
    ftest::Loopback other;
    DirectMessage other_message(other.near);

    // A loop blocked reading one connection does not hold up a loop of another.
    auto begin = direct.create_request<ftest::BeginTransaction>();
    Loop blocked(begin.response(), 8);
    ASSERT_TRUE(reader_active(*link.near));
    auto first = other_message.create_request<ftest::SetupTransaction>();
    Loop quick(first.response(), 8);
    ASSERT_TRUE(send_raw(*other.far, envelope(setup_id, ack)));
    ASSERT_TRUE(quick.done());
    EXPECT_EQ(1, quick.result().code);

    // A body that came on one connection is not taken by a loop of the other.
    auto second = other_message.create_request<ftest::SetupTransaction>();
    Loop waiting(second.response(), 8);
    ASSERT_TRUE(reader_active(*other.near));
    ASSERT_TRUE(send_raw(*link.far, envelope(setup_id, R"({"type":"nack","nack":"nack"})")));
    for (int i = 0; i < 4000 && link.near->forward_packet().queued().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(1u, link.near->forward_packet().queued().size()) << "the loop of its own connection queued it";
    EXPECT_FALSE(waiting.done(std::chrono::milliseconds(100)));
    ASSERT_TRUE(send_raw(*other.far, envelope(setup_id, ack)));
    ASSERT_TRUE(waiting.done());
    EXPECT_EQ(1, waiting.result().code);

    ASSERT_TRUE(send_raw(*link.far, envelope(begin_id, R"({"0":"client_end"})")));
    ASSERT_TRUE(blocked.done());
    EXPECT_EQ(4, blocked.result().code);
    // The stray reply stays on its own connection; nobody there could use it.
    ASSERT_EQ(1u, link.near->forward_packet().queued().size());
    Loop taker(direct.create_request<ftest::SetupTransaction>().response(), 8);
    ASSERT_TRUE(taker.done());
    EXPECT_EQ(2, taker.result().code);
}

TEST_F(ReceiveLoop, ReplyThatFitsNoMessageEndsTheWait)
{
    struct Case {
        const char* name;
        std::string data;
        bool fits;
    };
    const Case cases[] = {
        {"no type", R"({"code":"5","response":"x"})", false},
        {"message without its text", R"({"type":"message","code":"5"})", false},
        {"an extra key", R"({"type":"ack","ack":"ack","more":"x"})", false},
        {"a request of the same transaction", call_data, true},
    };
    for (const int flags : {9, 15}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", flags " + std::to_string(flags));
            ftest::Loopback own;
            ReverseMessage message(own.near);
            auto call = message.create_request<ftest::CallTransaction>();
            Loop wait(call.response(), flags);
            ASSERT_TRUE(send_raw(*own.far, envelope(call_id, c.data)));
            if (!c.fits) {
                ASSERT_TRUE(wait.done());
                EXPECT_THROW(wait.result(), formatter::resolver::commun::UnfitReply);
                EXPECT_TRUE(own.near->forward_packet().queued().empty());
                continue;
            }
            // Not a reply: the wait goes on and takes the reply that follows.
            ASSERT_TRUE(send_raw(*own.far, envelope(call_id, ack)));
            ASSERT_TRUE(wait.done());
            EXPECT_EQ(1, wait.result().code);
        }
    }
}

TEST_F(ReceiveLoop, RequestAnsweredThroughARequestSenderStaysARequest)
{
    // An answer sent through a request sender (over a holder of the answering side's view) looks
    // like a request whose "reply" has the request's shape; a later request of that kind is
    // still kept for the loop that answers requests, not dropped as a reply nobody waits for.
    auto recorder = std::make_shared<Recorder>(1);
    auto service = direct.create_response(nullptr);
    service.notifier = recorder;
    {
        Loop callbacks(service, 14);
        ASSERT_TRUE(send_raw(*link.far, envelope(call_id, call_data)));
        ASSERT_TRUE(callbacks.done());
    }
    {
        auto answer = direct.create_request(std::make_shared<ConcreteTransactionHolder<ftest::CallTransaction>>());
        answer.as<formatter::parser::modifier::OneOf<>>().choose<ftest::Yes>();
        ASSERT_TRUE(answer.send());
        EXPECT_EQ(envelope(call_id, ack), read_peer(*link.far));
        recorder->holder.reset();
    }

    auto setup = direct.create_request<ftest::SetupTransaction>();
    Loop wait(setup.response(), 8);
    ASSERT_TRUE(reader_active(*link.near));
    ASSERT_TRUE(send_raw(*link.far, envelope(call_id, R"({"function_name":"g","argument":"b"})")));
    ASSERT_TRUE(send_raw(*link.far, envelope(setup_id, ack)));
    ASSERT_TRUE(wait.done());
    EXPECT_EQ(1, wait.result().code);

    auto second = std::make_shared<Recorder>(1);
    service.notifier = second;
    Loop callbacks(service, 14);
    ASSERT_TRUE(callbacks.done());
    ASSERT_EQ(1, second->count.load());
}
