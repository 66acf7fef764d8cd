#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <sstream>
#include <string>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "ScriptedPeer.h"
#include "JsonValues.h"
#include "TestDoubles.h"
#include "browser/BrowserSession.h"
#include "browser/v8/AsyncCallbackHandler.h"
#include "browser/v8/PoolReleaser.h"
#include "browser/v8/callback/RemoteCallback.h"
#include "formatter/resolver/formatter/JSON.h"

namespace {

using htest::envelope;
using htest::id_of;
using htest::RecordingCallback;
using zeph::browser::v8::callback::RemoteCallback;

// Requests and replies share this one id, so it serves both to check what the route sent and to
// address what the peer sends back.
std::string callback_id() { return id_of<zeph::protocol::CallbackTransaction>(); }

// A route over a session whose connection is the program's end of a scripted link.
struct Call {
    // The limit is how long the route waits for a reply; a test of the time-out passes a short one
    // instead of sitting out the default.
    explicit Call(std::chrono::milliseconds limit = RemoteCallback::reply_time_limit)
        : session(std::make_shared<zeph::browser::BrowserSession>()) {
        // The connection has to be in the session before a call starts, since a route over a
        // session without one answers at once with the empty text.
        session->connection = zeph::protocol::connection::ServerConnection(peer.near());
        route = std::make_shared<RemoteCallback>(session, limit);
    }

    // Runs the route on a thread of its own, as the bridge's worker would.
    std::future<int> start(const std::string& payload) {
        // A real thread is needed: the route blocks in callback() while the test's thread plays
        // the peer. The lambda uses this object's members, so the Call must outlive the run. It
        // does even when an ASSERT returns early, because the future is declared after the Call,
        // is destroyed first, and the destructor of a future from std::async waits for its thread.
        return std::async(std::launch::async, [this, payload] {
            return route->callback(payload, nullptr, nullptr, callback);
        });
    }

    // The request the peer received: its id and its two texts.
    bool read_request(std::string& function_name, std::string& argument) {
        // An empty body means that nothing came within the peer's 60 seconds or that the link was
        // lost. Callers wrap this in ASSERT_TRUE so that they don't go on to answer a request that
        // never arrived.
        const std::string body = peer.next_body();
        if (body.empty())
            return false;
        boost::property_tree::ptree tree;
        std::istringstream in(body);
        boost::property_tree::read_json(in, tree);
        // EXPECT is used because ASSERT can't be used in a function that returns a value. A
        // missing id or member makes get() throw, which fails the test as well.
        EXPECT_EQ(tree.get<std::string>("id"), callback_id());
        function_name = tree.get<std::string>("data.function_name");
        argument = tree.get<std::string>("data.argument");
        return true;
    }

    htest::ScriptedPeer peer;
    std::shared_ptr<zeph::browser::BrowserSession> session;
    std::shared_ptr<RemoteCallback> route;
    // Public and replaceable: a test that makes a second call puts a new recorder here, so that
    // first() can't return the earlier answer.
    CefRefPtr<RecordingCallback> callback = new RecordingCallback();
};

// True when the route returned 2 within 120 seconds; the same value is expected after a success
// and after a failure. The wait comes first so that get() can't block on a stuck route. Because
// get() empties the future, call this once per future.
bool finished(std::future<int>& result) {
    return result.wait_for(std::chrono::seconds(120)) == std::future_status::ready && result.get() == 2;
}

TEST(HostRemoteCallback, PageGetsTheReplyObjectOfEveryHostAnswer) {
    struct Case {
        const char* name;
        std::string reply; // empty: the client closes the link instead
        std::string page;
    };
    // The page text is the reply object followed by a newline, with members in the same order and
    // numbers still in quotes. The astral case sends the four UTF-8 bytes of one character beyond
    // the 16-bit range, which must come back as those bytes and not as an escape. A lost link
    // gives the empty text, without even the newline.
    const Case cases[] = {
        {"ack", "{\"type\":\"ack\",\"ack\":\"ack\"}", "{\"type\":\"ack\",\"ack\":\"ack\"}\n"},
        {"nack", "{\"type\":\"nack\",\"nack\":\"nack\"}", "{\"type\":\"nack\",\"nack\":\"nack\"}\n"},
        {"not found", "{\"type\":\"not_found\"}", "{\"type\":\"not_found\"}\n"},
        {"message", "{\"type\":\"message\",\"code\":\"7\",\"response\":\"some text\"}",
         "{\"type\":\"message\",\"code\":\"7\",\"response\":\"some text\"}\n"},
        {"message astral", "{\"type\":\"message\",\"code\":\"-1\",\"response\":\"\xf0\x9f\x98\x80\"}",
         "{\"type\":\"message\",\"code\":\"-1\",\"response\":\"\xf0\x9f\x98\x80\"}\n"},
        {"closed", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Call call;
        // The payload writes the slash as the JSON escape \/, so the client must see the decoded
        // "file/a b".
        auto result = call.start("{\"function_name\":\"open\",\"argument\":\"file\\/a b\"}");
        std::string function_name, argument;
        ASSERT_TRUE(call.read_request(function_name, argument));
        EXPECT_EQ(function_name, "open");
        EXPECT_EQ(argument, "file/a b");
        if (c.reply.empty())
            call.peer.close();
        else
            ASSERT_TRUE(call.peer.send(envelope(callback_id(), c.reply)));
        ASSERT_TRUE(finished(result));
        // One call gives exactly one answer, and it has to be there by the time the route returns.
        // A closed link still counts as a success, only with an empty text.
        ASSERT_EQ(call.callback->count(), 1u);
        EXPECT_TRUE(call.callback->first().success);
        EXPECT_EQ(call.callback->first().utf8(), c.page);
    }
}

TEST(HostRemoteCallback, MemberTextsAreSentAsTheReaderStoresThem) {
    struct Case {
        std::string payload;
        std::string function_name;
        std::string argument;
    };
    const Case cases[] = {
        {"{\"function_name\":\"f\",\"argument\":5}", "f", "5"},
        {"{\"function_name\":\"f\",\"argument\":true}", "f", "true"},
        {"{\"function_name\":\"f\",\"argument\":null}", "f", "null"},
        {"{\"function_name\":\"f\",\"argument\":{\"a\":\"b\"}}", "f", ""},
        {"{\"function_name\":\"f\",\"argument\":[1,2]}", "f", ""},
        {"{\"extra\":\"x\",\"argument\":\"a\",\"function_name\":\"g\",\"more\":1}", "g", "a"},
        {"{\"function_name\":\"\",\"argument\":\"\"}", "", ""},
        {"{\"function_name\":\"\\u00e9\\ud83d\\ude00\",\"argument\":\"\xc3\xa9\xf0\x9f\x98\x80\"}",
         "\xc3\xa9\xf0\x9f\x98\x80", "\xc3\xa9\xf0\x9f\x98\x80"},
        {"{\"function_name\":\"f\",\"argument\":\"" + std::string(1 << 20, 'x') + "\"}", "f",
         std::string(1 << 20, 'x')},
    };
    for (const auto& c : cases) {
        // Cut to 80 characters because the last payload holds over a million.
        SCOPED_TRACE(c.payload.substr(0, 80));
        Call call;
        auto result = call.start(c.payload);
        std::string function_name, argument;
        ASSERT_TRUE(call.read_request(function_name, argument));
        EXPECT_EQ(function_name, c.function_name);
        EXPECT_EQ(argument, c.argument);
        ASSERT_TRUE(call.peer.send(envelope(callback_id(), "{\"type\":\"not_found\"}")));
        ASSERT_TRUE(finished(result));
        EXPECT_EQ(call.callback->first().utf8(), "{\"type\":\"not_found\"}\n");
    }
}

TEST(HostRemoteCallback, BadPayloadsFailAtOnceAndSendNothing) {
    struct Case {
        std::string payload;
        int code;
        const char* text;
    };
    // An argument array that takes the payload one value past what the reader takes (the top
    // object, its two members and the array's elements).
    const std::string elements = tavrin::test::number_list(formatter::resolver::formatter::JSON::max_values - 2);
    const Case cases[] = {
        {"", 1, "error:colud not parse arguments"},
        {"not json", 1, "error:colud not parse arguments"},
        {"{\"function_name\":\"f\",\"argument\":[" + elements + "]}", 1, "error:colud not parse arguments"},
        {"{\"function_name\":\"f\",", 1, "error:colud not parse arguments"},
        {"{\"function_name\":\"f\",\"argument\":\"\xff\xfe\"}", 1, "error:colud not parse arguments"},
        {std::string(1 << 20, '['), 1, "error:colud not parse arguments"},
        {std::string(1 << 20, '{'), 1, "error:colud not parse arguments"},
        {"[\"function_name\",\"argument\"]", 2, "error:'function name' not found"},
        {"{\"argument\":\"a\"}", 2, "error:'function name' not found"},
        {"{\"FUNCTION_NAME\":\"f\",\"argument\":\"a\"}", 2, "error:'function name' not found"},
        {"{\"inner\":{\"function_name\":\"f\",\"argument\":\"a\"}}", 2, "error:'function name' not found"},
        {"{\"function_name\":\"f\"}", 2, "error:'argument' not found"},
        {"{\"function_name\":\"f\",\"arguments\":\"a\"}", 2, "error:'argument' not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload.substr(0, 60));
        Call call;
        auto result = call.start(c.payload);
        ASSERT_TRUE(finished(result));
        ASSERT_EQ(call.callback->count(), 1u);
        EXPECT_FALSE(call.callback->first().success);
        EXPECT_EQ(call.callback->first().code, c.code);
        EXPECT_EQ(call.callback->first().utf8(), c.text);
        // Nothing went to the client: the first body it sees is written after the route returned.
        call.peer.near()->close();
        EXPECT_EQ(call.peer.next_body(), "");
    }
}

TEST(HostRemoteCallback, DeepButBoundedNestingIsStillRead) {
    Call call;
    // Forty nested arrays form a valid value, unlike the million open brackets among the bad
    // payloads, so the nesting limit must lie above this depth. The outer array has no text of its
    // own, which gives the empty argument.
    const std::string deep = std::string(40, '[') + std::string(40, ']');
    auto result = call.start("{\"function_name\":\"f\",\"argument\":" + deep + "}");
    std::string function_name, argument;
    ASSERT_TRUE(call.read_request(function_name, argument));
    EXPECT_EQ(argument, "");
    ASSERT_TRUE(call.peer.send(envelope(callback_id(), "{\"type\":\"ack\",\"ack\":\"ack\"}")));
    ASSERT_TRUE(finished(result));
    EXPECT_TRUE(call.callback->first().success);
}

TEST(HostRemoteCallback, UnansweredCallEndsWithTheEmptyTextAfterTheLimitAndTheLinkStaysUsable) {
    // The peer reads the request but never answers, so only the 300 ms limit can end this call.
    Call call(std::chrono::milliseconds(300));
    auto result = call.start("{\"function_name\":\"never\",\"argument\":\"\"}");
    std::string function_name, argument;
    ASSERT_TRUE(call.read_request(function_name, argument));
    EXPECT_EQ(function_name, "never");
    ASSERT_TRUE(finished(result));
    ASSERT_EQ(call.callback->count(), 1u);
    EXPECT_TRUE(call.callback->first().success);
    EXPECT_EQ(call.callback->first().utf8(), "");

    // The next call on the same link still gets its reply.
    call.callback = new RecordingCallback();
    // The session, and with it the link, stays the same, while the new route has the default limit
    // so that a slow reply isn't cut off at 300 ms. Route and recorder are swapped only after the
    // first call has finished, as its thread uses both.
    call.route = std::make_shared<RemoteCallback>(call.session);
    auto again = call.start("{\"function_name\":\"later\",\"argument\":\"x\"}");
    ASSERT_TRUE(call.read_request(function_name, argument));
    EXPECT_EQ(function_name, "later");
    ASSERT_TRUE(call.peer.send(envelope(callback_id(), "{\"type\":\"ack\",\"ack\":\"ack\"}")));
    ASSERT_TRUE(finished(again));
    EXPECT_EQ(call.callback->first().utf8(), "{\"type\":\"ack\",\"ack\":\"ack\"}\n");
}

TEST(HostRemoteCallback, ClientCallArrivingDuringTheWaitIsNotTakenAsTheReply) {
    Call call;
    auto result = call.start("{\"function_name\":\"f\",\"argument\":\"a\"}");
    std::string function_name, argument;
    ASSERT_TRUE(call.read_request(function_name, argument));
    // This message has the same id as a reply but holds a function name and an argument instead of
    // a type. The route must pass over it and keep waiting, so the page gets the nack sent second.
    ASSERT_TRUE(call.peer.send(envelope(callback_id(), "{\"function_name\":\"http_request\",\"argument\":\"GET|x\"}")));
    ASSERT_TRUE(call.peer.send(envelope(callback_id(), "{\"type\":\"nack\",\"nack\":\"nack\"}")));
    ASSERT_TRUE(finished(result));
    ASSERT_EQ(call.callback->count(), 1u);
    EXPECT_EQ(call.callback->first().utf8(), "{\"type\":\"nack\",\"nack\":\"nack\"}\n");
}

// The page cancels a call (or navigates away) while the host still holds its reply, then calls
// again: the new call must not go out while the old one waits on the link, since the reply carries
// no call id and could be taken by the wrong wait.
TEST(HostRemoteCallback, ACallAfterACanceledOneGetsItsOwnAnswerOrCode6NeverTheOldOne) {
    Call call;
    zeph::browser::v8::AsyncCallbackHandler bridge(
        // Every query here finds the worker free; nothing waits for a timer.
        [](std::function<void()>, std::chrono::milliseconds) { return false; });
    bridge.get_router()->add("remote_callback", call.route);
    auto query = [&](int id, const std::string& function_name) {
        CefRefPtr<RecordingCallback> callback = new RecordingCallback();
        EXPECT_TRUE(bridge.OnQuery(new htest::FakeBrowser(), new htest::FakeFrame(), id,
                                   "remote_callback:{\"function_name\":\"" + function_name + "\",\"argument\":\"\"}",
                                   false, callback));
        return callback;
    };

    CefRefPtr<RecordingCallback> slow = query(1, "slow");
    std::string function_name, argument;
    ASSERT_TRUE(call.read_request(function_name, argument));
    EXPECT_EQ(function_name, "slow");
    bridge.OnQueryCanceled(new htest::FakeBrowser(), new htest::FakeFrame(), 1);

    CefRefPtr<RecordingCallback> fast = query(2, "fast");
    ASSERT_TRUE(fast->wait_for(1)) << "the second call went out while the first still waited";
    EXPECT_FALSE(fast->first().success);
    EXPECT_EQ(fast->first().code, 6);
    EXPECT_EQ(fast->first().utf8(), "Cannot execute Remote callback. No thread can be assigned");

    // The host answers the old call: that answer goes to the old call alone.
    ASSERT_TRUE(call.peer.send(envelope(callback_id(), "{\"type\":\"message\",\"code\":\"1\",\"response\":\"for slow\"}")));
    ASSERT_TRUE(slow->wait_for(1));
    EXPECT_NE(slow->first().utf8().find("for slow"), std::string::npos);

    // The link is free again: the next call goes out and gets its own answer.
    zeph::browser::v8::PoolReleaser::instance().wait_idle(std::chrono::seconds(60));
    CefRefPtr<RecordingCallback> after = query(3, "after");
    ASSERT_TRUE(call.read_request(function_name, argument));
    EXPECT_EQ(function_name, "after");
    ASSERT_TRUE(call.peer.send(envelope(callback_id(), "{\"type\":\"message\",\"code\":\"2\",\"response\":\"for after\"}")));
    ASSERT_TRUE(after->wait_for(1));
    EXPECT_EQ(after->first().utf8(), "{\"type\":\"message\",\"code\":\"2\",\"response\":\"for after\"}\n");
    EXPECT_EQ(fast->count(), 1u);
}

TEST(HostRemoteCallback, NoSessionConnectionGivesTheEmptyText) {
    auto session = std::make_shared<zeph::browser::BrowserSession>();
    RemoteCallback route(session);
    CefRefPtr<RecordingCallback> callback = new RecordingCallback();
    // Called on the test's own thread, since without a connection there is no reply to wait for.
    // The outcome matches a lost link: a return of 2 and a success with the empty text.
    EXPECT_EQ(route.callback("{\"function_name\":\"f\",\"argument\":\"a\"}", nullptr, nullptr, callback), 2);
    ASSERT_EQ(callback->count(), 1u);
    EXPECT_TRUE(callback->first().success);
    EXPECT_EQ(callback->first().utf8(), "");
}

TEST(HostRemoteCallback, ReplyLimitIsGenerous) {
    // Only a lower bound, so the limit may grow freely. It also keeps the default far above the 60
    // seconds the peer may take to read a request.
    EXPECT_GE(RemoteCallback::reply_time_limit, std::chrono::minutes(5));
}

} // namespace
