#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>

#include "ConfigReceiver.h"
#include "ScriptedPeer.h"
#include "browser/BrowserSession.h"
#include "formatter/resolver/commun/Response.h"
#include "protocol/MessageFactory.h"

namespace {

using htest::envelope;
using htest::id_of;

const std::string ack = "{\"type\":\"ack\",\"ack\":\"ack\"}";
const std::string nack = "{\"type\":\"nack\",\"nack\":\"nack\"}";

// Taken from the transaction type itself, so the tests follow the identifier the program uses.
std::string config_id() { return id_of<zeph::protocol::ConfigTransaction>(); }

// Texts as they go on the wire: the solidus escaped.
std::string wire_text(const std::string& text) {
    // A slash, a quote and a backslash each get a backslash in front, so a/b becomes a\/b. Other
    // bytes pass unchanged, including the bytes of non-ASCII UTF-8 characters.
    std::string out;
    for (const char c : text) {
        if (c == '/')
            out += "\\/";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out;
}

// Sizes are passed as text because they travel as JSON strings. The key heigth has to keep this
// spelling to match what the receiving side reads.
std::string config_body(const std::string& url, const std::string& cache_path, const std::string& width,
                        const std::string& height) {
    return envelope(config_id(), "{\"url\":\"" + wire_text(url) + "\",\"cache_path\":\"" + wire_text(cache_path) +
                                     "\",\"width\":\"" + width + "\",\"heigth\":\"" + height + "\"}");
}

std::string start_body() {
    return envelope(id_of<zeph::protocol::ClientStartTransaction>(), "{\"0\":\"client_start\"}");
}

// The configuration exchange as the acceptor runs it: a receive loop (flags 14) with the receiver
// as its notifier, on its own thread.
class Exchange {
public:
    Exchange() : session(std::make_shared<zeph::browser::BrowserSession>()) {
        result = std::async(std::launch::async, [this] {
            auto receiver = std::make_shared<zeph::ConfigReceiver>(session);
            auto response = zeph::ConfigReceiver::exchange_response(peer.near());
            response.notifier = receiver;
            response.receive(14);
        });
    }
    ~Exchange() {
        if (result.valid() && result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            peer.close();
            result.wait_for(std::chrono::seconds(60));
        }
    }

    // True when the loop has returned (bounded wait); rethrows what the loop raised.
    bool ended() {
        if (result.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
            return false;
        // get() also empties the future, so ended() must not be called again once it has returned
        // true or thrown.
        result.get();
        return true;
    }

    htest::ScriptedPeer peer;
    std::shared_ptr<zeph::browser::BrowserSession> session;
    // Declared last and therefore destroyed first: the future waits for the thread while the peer
    // and the session it uses still exist.
    std::future<void> result;
};

TEST(HostConfigReceiver, CachePathDecidesAckOrNackAndValuesAreStoredEither) {
    struct Case {
        const char* cache_path;
        bool ack;
    };
    // An absolute path is acknowledged and a relative or empty one is not. "//server" alone is
    // refused, while "//server/share" and the bare root "/" are accepted.
    const Case cases[] = {
        {"/Users/x/Library/Caches/app", true},
        {"cache", false},
        {"", false},
        {"//server", false},
        {"//server/share", true},
        {"./relative/dir", false},
        {"/", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cache_path);
        Exchange exchange;
        ASSERT_TRUE(exchange.peer.send(config_body("https://example.org/start", c.cache_path, "800", "600")));
        EXPECT_EQ(exchange.peer.next_body(), envelope(config_id(), c.ack ? ack : nack));
        // The loop keeps running after a nack as well, so both outcomes need the start message to
        // end it.
        ASSERT_TRUE(exchange.peer.send(start_body()));
        ASSERT_TRUE(exchange.ended());
        const auto& config = exchange.session->config;
        // The address was sent with escaped slashes and must be stored without them. The checks
        // are the same for ack and nack, since a refused path does not stop the values from being
        // stored.
        EXPECT_EQ(config.url, "https://example.org/start");
        EXPECT_EQ(config.cache_path, c.cache_path);
        EXPECT_EQ(config.width, 800);
        EXPECT_EQ(config.height, 600);
    }
}

TEST(HostConfigReceiver, ZeroSizeIsAcceptedWithAnAbsolutePath) {
    Exchange exchange;
    // Zero sizes are no ground for a nack; the path decides the answer.
    ASSERT_TRUE(exchange.peer.send(config_body("client:///resources/pages/proxy.html", "/tmp/c", "0", "0")));
    EXPECT_EQ(exchange.peer.next_body(), envelope(config_id(), ack));
    ASSERT_TRUE(exchange.peer.send(start_body()));
    ASSERT_TRUE(exchange.ended());
    EXPECT_EQ(exchange.session->config.url, "client:///resources/pages/proxy.html");
    EXPECT_EQ(exchange.session->config.width, 0);
    EXPECT_EQ(exchange.session->config.height, 0);
}

TEST(HostConfigReceiver, SecondConfigIsAnsweredAndItsValuesWin) {
    Exchange exchange;
    ASSERT_TRUE(exchange.peer.send(config_body("https://one.example/", "relative", "1", "2")));
    // Sent before the first answer is read, so the answers must come in sending order: nack for
    // the relative path, then ack. The second set of values replaces the first, and -3 is stored
    // as it is.
    ASSERT_TRUE(exchange.peer.send(config_body("https://two.example/", "/var/cache/two", "-3", "4")));
    EXPECT_EQ(exchange.peer.next_body(), envelope(config_id(), nack));
    EXPECT_EQ(exchange.peer.next_body(), envelope(config_id(), ack));
    ASSERT_TRUE(exchange.peer.send(start_body()));
    ASSERT_TRUE(exchange.ended());
    const auto& config = exchange.session->config;
    EXPECT_EQ(config.url, "https://two.example/");
    EXPECT_EQ(config.cache_path, "/var/cache/two");
    EXPECT_EQ(config.width, -3);
    EXPECT_EQ(config.height, 4);
}

TEST(HostConfigReceiver, ClientStartAloneEndsTheExchangeUnansweredWithDefaults) {
    Exchange exchange;
    ASSERT_TRUE(exchange.peer.send(start_body()));
    ASSERT_TRUE(exchange.ended());
    // Nothing was written before the link closes.
    exchange.peer.near()->close();
    EXPECT_EQ(exchange.peer.next_body(), "");

    const zeph::browser::BrowserConfig defaults;
    const auto& config = exchange.session->config;
    EXPECT_EQ(config.url, "");
    EXPECT_EQ(config.cache_path, "");
    EXPECT_EQ(config.width, 0);
    EXPECT_EQ(config.height, 0);
    EXPECT_TRUE(config.databases && config.image_loading && config.remote_fonts && config.local_storage &&
                config.application_cache && config.webgl);
    // Compared with a fresh configuration and with the literal text, so a changed default is
    // noticed as well as a value altered by the exchange.
    EXPECT_EQ(config.sans_serif_font_family, defaults.sans_serif_font_family);
    EXPECT_EQ(config.sans_serif_font_family, "Arial, 16 point");
    EXPECT_EQ(config.serif_font_family, "Times New Roman, 16 point");
    EXPECT_EQ(config.fixed_font_family, "Courier New, 13 point");
}

TEST(HostConfigReceiver, AnotherTransactionRaisesBadTransaction) {
    // The exchange's loop accepts, besides Config and ClientStart, only the callback transaction's
    // reply data; that reaches the receiver as another transaction.
    Exchange exchange;
    ASSERT_TRUE(exchange.peer.send(envelope(id_of<zeph::protocol::CallbackTransaction>(), ack)));
    try {
        // The error raised on the loop's thread is rethrown here by ended().
        exchange.ended();
        FAIL() << "the exchange ended without an error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Bad transaction received");
    }
}

TEST(HostConfigReceiver, LongAndNonAsciiTextsAreStoredByteForByte) {
    // The 20 characters of the prefix plus 1048576 letters.
    const std::string long_url = "https://example.org/" + std::string(1 << 20, 'a');
    const std::string astral_path = "/home/\xc3\xa9t\xc3\xa9/\xf0\x9f\x98\x80/cache";
    Exchange exchange;
    // The two limits of a 32-bit int, which must be stored without wrapping or clamping.
    ASSERT_TRUE(exchange.peer.send(config_body(long_url, astral_path, "2147483647", "-2147483648")));
    EXPECT_EQ(exchange.peer.next_body(), envelope(config_id(), ack));
    ASSERT_TRUE(exchange.peer.send(start_body()));
    ASSERT_TRUE(exchange.ended());
    EXPECT_EQ(exchange.session->config.url, long_url);
    EXPECT_EQ(exchange.session->config.cache_path, astral_path);
    EXPECT_EQ(exchange.session->config.width, 2147483647);
    EXPECT_EQ(exchange.session->config.height, -2147483647 - 1);
}

TEST(HostConfigReceiver, ConfigsThatDoNotFitTheTemplateAreNotAnswered) {
    // Each is followed by a good Config: its answer must be the first that arrives.
    const std::string bad[] = {
        envelope(config_id(), "{\"url\":\"u\",\"cache_path\":\"\\/c\",\"width\":\"1\"}"),
        envelope(config_id(), "{\"url\":\"u\",\"cache_path\":\"\\/c\",\"width\":\"1\",\"heigth\":\"1\",\"x\":\"1\"}"),
        envelope(config_id(), "{\"url\":{\"a\":\"b\"},\"cache_path\":\"\\/c\",\"width\":\"1\",\"heigth\":\"1\"}"),
        envelope(config_id(), "[\"url\",\"cache_path\"]"),
        envelope("no such transaction", "{}"),
    };
    for (const auto& body : bad) {
        SCOPED_TRACE(body);
        Exchange exchange;
        ASSERT_TRUE(exchange.peer.send(body));
        ASSERT_TRUE(exchange.peer.send(config_body("https://good.example/", "/good", "5", "6")));
        EXPECT_EQ(exchange.peer.next_body(), envelope(config_id(), ack));
        ASSERT_TRUE(exchange.peer.send(start_body()));
        ASSERT_TRUE(exchange.ended());
        EXPECT_EQ(exchange.session->config.url, "https://good.example/");
        EXPECT_EQ(exchange.session->config.width, 5);
    }
}

// A size that is no 32-bit decimal does not keep Config from its answer: the other values are
// stored, and that size keeps what an earlier Config (or the default) gave it.
TEST(HostConfigReceiver, SizesThatAreNoNumbersAreAnsweredAndKeepTheEarlierValue) {
    for (const char* size : {"abc", "99999999999", "-99999999999", "", " "}) {
        SCOPED_TRACE(std::string("'") + size + "'");
        {
            Exchange alone;
            ASSERT_TRUE(alone.peer.send(config_body("https://first.example/", "/first", size, size)));
            EXPECT_EQ(alone.peer.next_body(), envelope(config_id(), ack));
            ASSERT_TRUE(alone.peer.send(start_body()));
            ASSERT_TRUE(alone.ended());
            EXPECT_EQ(alone.session->config.url, "https://first.example/");
            EXPECT_EQ(alone.session->config.width, 0);
            EXPECT_EQ(alone.session->config.height, 0);
        }
        Exchange exchange;
        ASSERT_TRUE(exchange.peer.send(config_body("https://second.example/", "/second", "800", "600")));
        EXPECT_EQ(exchange.peer.next_body(), envelope(config_id(), ack));
        ASSERT_TRUE(exchange.peer.send(config_body("https://third.example/", "third", "640", size)));
        EXPECT_EQ(exchange.peer.next_body(), envelope(config_id(), nack));
        ASSERT_TRUE(exchange.peer.send(start_body()));
        ASSERT_TRUE(exchange.ended());
        const auto& config = exchange.session->config;
        EXPECT_EQ(config.url, "https://third.example/");
        EXPECT_EQ(config.cache_path, "third");
        EXPECT_EQ(config.width, 640);
        EXPECT_EQ(config.height, 600);
    }
}

TEST(HostConfigReceiver, CallbackRequestBeforeClientStartIsLeftUnanswered) {
    Exchange exchange;
    ASSERT_TRUE(exchange.peer.send(envelope(id_of<zeph::protocol::CallbackTransaction>(),
                                            "{\"function_name\":\"http_request\",\"argument\":\"GET|x\"}")));
    ASSERT_TRUE(exchange.peer.send(config_body("https://after.example/", "/after", "1", "1")));
    // The first body to arrive belongs to the configuration, so the callback request sent before
    // it produced no reply.
    EXPECT_EQ(exchange.peer.next_body(), envelope(config_id(), ack));
    ASSERT_TRUE(exchange.peer.send(start_body()));
    ASSERT_TRUE(exchange.ended());
    EXPECT_EQ(exchange.session->config.url, "https://after.example/");
}

TEST(HostConfigReceiver, MalformedJsonEndsTheExchangeWithoutACrash) {
    Exchange exchange;
    // The text breaks off after "url": and so never becomes complete JSON. The loop ends without a
    // start message and without raising an error, and the address keeps its empty default.
    ASSERT_TRUE(exchange.peer.send("{\"id\":\"" + config_id() + "\",\"data\":{\"url\":"));
    ASSERT_TRUE(exchange.ended());
    EXPECT_EQ(exchange.session->config.url, "");
}

} // namespace
