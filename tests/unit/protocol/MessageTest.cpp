/*
 * Checks the exact JSON text that protocol messages put on a TCP link, and the exceptions their
 * setters and getters throw. The Wire tests build a request or reply wrapper on the near end, send
 * it, and compare the raw body read at the far end with a hand-written envelope. Bodies come back
 * in sending order, so each successful send is followed by one read before the next send. The
 * ProtocolMessage tests work on a default-made connection and send nothing.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include <boost/asio/ip/tcp.hpp>

#include "formatter/parser/modifier/OneOf.h"
#include "formatter/resolver/connection/TCPServer.h"
#include "lib/net/IOServiceTask.h"
#include "lib/net/tcp/Connection.h"
#include "protocol/Catalogue.h"
#include "protocol/Connection.h"
#include "protocol/MessageFactory.h"
#include "protocol/RequestWrapper.h"
#include "protocol/ResponseWrapper.h"
#include "protocol/message/Error.h"
#include "protocol/message/LocalCallback.h"
#include "protocol/message/RemoteCallback.h"
#include "protocol/native/ImplRequestWrapper.h"

namespace {

using zeph::protocol::native::ImplRequestWrapper;

// Both ends of a loopback link in this process, each an adapter over a TCP connection; one network
// loop serves both. Bodies are read straight from the far end, without a receive loop.
class LoopbackPair {
public:
    // The link is built with blocking calls on the constructing thread, so the network loop need
    // not run until both adapters exist.
    LoopbackPair() : task(std::make_shared<lib::net::IOServiceTask>()) {
        namespace ip = boost::asio::ip;
        auto& io = task->get_io_service();
        // Port 0 lets the system pick a free port, which is why the connect below asks the
        // acceptor for its real endpoint.
        ip::tcp::acceptor acceptor(io, ip::tcp::endpoint(ip::address_v4::loopback(), 0));
        ip::tcp::socket near_socket(io);
        ip::tcp::socket far_socket(io);
        // Connecting before accepting does not deadlock on one thread: the acceptor is already
        // listening, so the kernel completes the handshake and queues the link for accept.
        near_socket.connect(acceptor.local_endpoint());
        acceptor.accept(far_socket);
        near = std::make_shared<formatter::resolver::connection::TCPServer>(
            std::make_shared<lib::net::tcp::Connection>(task, std::move(near_socket)));
        far = std::make_shared<formatter::resolver::connection::TCPServer>(
            std::make_shared<lib::net::tcp::Connection>(task, std::move(far_socket)));
        // Started last: if an earlier step throws, no joinable thread is left whose destruction
        // would end the process.
        loop = std::thread([this] { task->start(); });
    }
    // The thread uses this object's task, so it has to be joined before the members go; destroying
    // a joinable std::thread would call std::terminate.
    ~LoopbackPair() {
        near.reset();
        far.reset();
        task->stop();
        loop.join();
    }

    zeph::protocol::Connection sender() const { return zeph::protocol::Connection(near); }

    // The next body that arrived at the far end, or the empty text after 10 seconds.
    std::string next_body() {
        std::mutex mutex;
        std::condition_variable done;
        bool received = false;
        // The receive below is given no time limit, so this second thread supplies one by
        // cancelling it.
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> lock(mutex);
            // The flag is tested before sleeping and after each wake-up, so a body that arrives
            // before this thread takes the lock ends the wait at once, and a spurious wake-up does
            // not cancel anything.
            if (!done.wait_for(lock, std::chrono::seconds(10), [&] { return received; })) {
                far->cancel_receive();
            }
        });
        const auto body = far->receive();
        {
            // Setting the flag under the mutex keeps the change from falling between the
            // watchdog's test and its sleep, where the notification would be lost.
            std::lock_guard<std::mutex> lock(mutex);
            received = true;
        }
        done.notify_one();
        // The watchdog holds references to the locals above, so it must end before they go out of
        // scope.
        watchdog.join();
        return body ? std::string(body->begin(), body->end()) : std::string();
    }

private:
    std::shared_ptr<lib::net::IOServiceTask> task;
    std::shared_ptr<formatter::resolver::connection::TCPServer> near;
    std::shared_ptr<formatter::resolver::connection::TCPServer> far;
    std::thread loop;
};

// The data goes in as ready JSON and is not escaped here, so callers write it exactly as expected
// on the wire. For example, id 7 with data {} gives {"id":"7","data":{}} and a newline, which is
// part of the compared body.
std::string envelope(const std::string& id, const std::string& data) {
    return "{\"id\":\"" + id + "\",\"data\":" + data + "}\n";
}

template <class Transaction>
std::string id_of() {
    return formatter::trans::holder::ConcreteTransactionHolder<Transaction>::static_id();
}

// A request wrapper for the side of `Transaction` that the factory of `Factory` sends.
template <class Factory, class Transaction>
ImplRequestWrapper sender_of(const zeph::protocol::Connection& connection) {
    Factory factory(connection.get_native_connection());
    return ImplRequestWrapper(factory.template create_request<Transaction>());
}

// Chooses reply item T on the reply complex that `wrapper` sends.
template <class Factory, class Transaction, class T>
ImplRequestWrapper reply_of(const zeph::protocol::Connection& connection) {
    Factory factory(connection.get_native_connection());
    auto sender = factory.template create_request<Transaction>();
    // The choice is made before wrapping because a reply without a chosen item is refused by send.
    sender.template as<formatter::parser::modifier::OneOf<>>().template choose<T>();
    return ImplRequestWrapper(sender);
}

} // namespace

// GoogleTest makes a new fixture for each test, so every test has its own link and no body left
// over from another.
class Wire : public testing::Test {
protected:
    LoopbackPair pair;
};

TEST_F(Wire, RequestsCarryTheirCompleteDataObjects) {
    using namespace zeph::protocol;
    const auto connection = pair.sender();

    auto config = sender_of<DirectMessageFactory, ConfigTransaction>(connection);
    // The values are set in another order than they are sent: the body below lists url,
    // cache_path, width, heigth whatever the order of calls.
    config.set_int("heigth", 600);
    config.set_string("url", "client:///resources/pages/proxy.html");
    config.set_int("width", -2);
    config.set_string("cache_path", "/tmp/cache");
    // A failed send ends the test here; otherwise next_body would wait its full 10 seconds for a
    // body that never comes.
    ASSERT_TRUE(config.send());
    // Integers travel as quoted text, so -2 becomes "-2", and each slash is escaped with a
    // backslash.
    EXPECT_EQ(pair.next_body(),
              envelope(id_of<ConfigTransaction>(),
                       "{\"url\":\"client:\\/\\/\\/resources\\/pages\\/proxy.html\",\"cache_path\":\"\\/tmp\\/cache\","
                       "\"width\":\"-2\",\"heigth\":\"600\"}"));

    // This request has no values to set; its fixed text travels under the key "0".
    auto start = sender_of<DirectMessageFactory, ClientStartTransaction>(connection);
    ASSERT_TRUE(start.send());
    EXPECT_EQ(pair.next_body(), envelope(id_of<ClientStartTransaction>(), "{\"0\":\"client_start\"}"));

    message::Error error(connection);
    error.set_code(5);
    error.set_message("Cannot load URL");
    ASSERT_TRUE(error.request()->send());
    EXPECT_EQ(pair.next_body(),
              envelope(id_of<ErrorTransaction>(), "{\"message\":\"Cannot load URL\",\"code\":\"5\"}"));

    message::RemoteCallback remote(connection);
    // The line break in the value is sent as a backslash and an n, so the only raw newline in the
    // body is the one that ends the envelope.
    remote.set_argument("line\nbreak");
    remote.set_function_name("f");
    ASSERT_TRUE(remote.request()->send());
    EXPECT_EQ(pair.next_body(),
              envelope(id_of<CallbackTransaction>(), "{\"function_name\":\"f\",\"argument\":\"line\\nbreak\"}"));

    // Local and remote callbacks share one transaction, so their bodies have the same id and the
    // same keys.
    message::LocalCallback local(connection);
    local.set_function_name("http_request");
    local.set_argument("GET|http://x");
    ASSERT_TRUE(local.request()->send());
    EXPECT_EQ(pair.next_body(), envelope(id_of<CallbackTransaction>(),
                                         "{\"function_name\":\"http_request\",\"argument\":\"GET|http:\\/\\/x\"}"));
}

TEST_F(Wire, RepliesCarryTheirCompleteDataObjects) {
    using namespace zeph::protocol;
    const auto connection = pair.sender();
    struct Case {
        ImplRequestWrapper reply;
        std::string id;
        std::string data;
    };
    // Which factory sends the reply side depends on the transaction: ReverseMessageFactory for
    // config and client start, DirectMessageFactory for callback and error. A chosen item adds its
    // name as "type"; the client start reply involves no choice and has no such key.
    Case cases[] = {
        {reply_of<ReverseMessageFactory, ConfigTransaction, temp::ACK>(connection), id_of<ConfigTransaction>(),
         "{\"type\":\"ack\",\"ack\":\"ack\"}"},
        {reply_of<ReverseMessageFactory, ConfigTransaction, temp::NACK>(connection), id_of<ConfigTransaction>(),
         "{\"type\":\"nack\",\"nack\":\"nack\"}"},
        {reply_of<DirectMessageFactory, CallbackTransaction, temp::NotFound>(connection),
         id_of<CallbackTransaction>(), "{\"type\":\"not_found\"}"},
        {reply_of<DirectMessageFactory, ErrorTransaction, temp::ACK>(connection), id_of<ErrorTransaction>(),
         "{\"type\":\"ack\",\"ack\":\"ack\"}"},
        {sender_of<ReverseMessageFactory, ClientStartTransaction>(connection), id_of<ClientStartTransaction>(),
         "{\"0\":\"client_end\"}"},
    };
    for (auto& c : cases) {
        ASSERT_TRUE(c.reply.send()) << c.data;
        EXPECT_EQ(pair.next_body(), envelope(c.id, c.data));
    }

    // This reply item carries values of its own, which must be set after the choice and before
    // sending; again code precedes response on the wire, though it is set second.
    auto message = reply_of<DirectMessageFactory, CallbackTransaction, temp::Message>(connection);
    message.set_string("response", "text");
    message.set_int("code", 3);
    ASSERT_TRUE(message.send());
    EXPECT_EQ(pair.next_body(), envelope(id_of<CallbackTransaction>(),
                                         "{\"type\":\"message\",\"code\":\"3\",\"response\":\"text\"}"));
}

TEST_F(Wire, UnsetValuesOrUnchosenRepliesAreNotSent) {
    using namespace zeph::protocol;
    const auto connection = pair.sender();
    // Three of the four config values are set, and the missing width alone makes send return
    // false.
    auto config = sender_of<DirectMessageFactory, ConfigTransaction>(connection);
    config.set_string("url", "u");
    config.set_string("cache_path", "/c");
    config.set_int("heigth", 1);
    EXPECT_FALSE(config.send()) << "width is unset";

    // sender_of skips the choice that reply_of makes, which leaves the reply without an item.
    auto reply = sender_of<ReverseMessageFactory, ConfigTransaction>(connection);
    EXPECT_FALSE(reply.send()) << "no reply item chosen";
}

TEST(ProtocolMessage, SettersCheckKeyAndKind) {
    zeph::protocol::Connection none;
    zeph::protocol::message::Error error(none);
    try {
        // The key exists in the config transaction but not in this one. The exception text is
        // compared exactly, so rewording it in the setter means changing it here.
        error.request()->set_string("cache_path", "/x");
        // FAIL returns from the test and by default does not throw, so the handler below sees only
        // the setter's exception.
        FAIL() << "unknown key accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "URL key not found in COnfig transaction");
    }
    try {
        // The key is known but holds an integer; even numeric text such as "5" is refused, not
        // converted.
        error.request()->set_string("code", "5");
        FAIL() << "string accepted for an int value";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Invalid type");
    }
    try {
        error.request()->set_int("message", 5);
        FAIL() << "int accepted for a string value";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Invalid type");
    }
}

TEST(ProtocolMessage, WrappersAreKeptOrMadeAnew) {
    zeph::protocol::Connection none;
    zeph::protocol::message::RemoteCallback remote(none);
    const auto request = remote.request();
    EXPECT_EQ(remote.request(), request);
    // A request makes a new response wrapper on each call, whereas the message object below keeps
    // handing out the same one. Both results live until the comparison ends, so a reused address
    // cannot make them look equal.
    EXPECT_NE(request->response(), request->response());
    EXPECT_EQ(remote.response(), remote.response());
}

TEST(ProtocolMessage, ReadingAMissingReplyKeyFails) {
    zeph::protocol::Connection none;
    zeph::protocol::message::RemoteCallback remote(none);
    // The request was not sent, so this reply has received nothing from a peer.
    const auto reply = remote.request()->response();
    try {
        reply->get_string("nothing");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Key not found in transaction");
    }
    try {
        // The two getters throw different texts, so each has its own expected string.
        reply->get_int("nothing");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Key not foud in transaction");
    }
}
