// The sign-in page's route against the private keyring of scripts/with-display.sh: its answer
// table, what a sign-in stores, and that only the program's own pages reach it.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "ProxyDoubles.h"
#include "ProxyKeyring.h"
#include "TestDoubles.h"
#include "browser/helper/Credentials.h"
#include "browser/v8/AsyncCallbackHandler.h"
#include "browser/v8/callback/ProxyCallback.h"

namespace {

using htest::RecordingCallback;
using ptest::FrameBrowser;
using zeph::browser::helper::Credentials;
using zeph::browser::v8::callback::ProxyCallback;

// The slashes and the query string show in the answers how the route writes a URL as JSON: each
// slash becomes \/ while ? and = stay as they are.
const std::string kStart = "http://start.example/path?q=1";

// Most of these tests call the route directly, with no bridge in between. Each test gets a new
// fixture object, so the signed-in flag, the recorded loads and the recorder start fresh. The
// stored item outlives the object, and the base's SetUp deletes it.
class ProxyRoute : public ptest::KeyringTest {
protected:
    // Runs one query on this thread, as the bridge's worker would.
    int query(const std::string& payload) { return route->callback(payload, browser, nullptr, answers); }
    // A fresh recorder for the next query.
    void next() { answers = new RecordingCallback(); }

    // These four values are fixed for the life of the route. The first is where a sign-in sends
    // the browser, and an info query gives all four back.
    std::shared_ptr<ProxyCallback> route = std::make_shared<ProxyCallback>(kStart, "proxy.example", 3128, "basic");
    CefRefPtr<FrameBrowser> browser = new FrameBrowser();
    // A recorder keeps counting, so a test that sends a further query calls next() first. Without
    // that, count() would add up the queries and first() would still show the old answer.
    CefRefPtr<RecordingCallback> answers = new RecordingCallback();
};

// Serves the tests that look at single members instead of the exact layout. Reading undoes the
// escapes, so a return_url compares directly with kStart. Malformed text makes read_json throw,
// which fails the calling test.
boost::property_tree::ptree parse(const std::string& text) {
    boost::property_tree::ptree tree;
    std::istringstream in(text);
    boost::property_tree::read_json(in, tree);
    return tree;
}

// The cases share one route and one browser with no reset between them, so the checks after the
// loop hold for the whole table at once.
TEST_F(ProxyRoute, FailuresAreAnsweredWithTheirCodeAndChangeNothing) {
    struct Case {
        std::string payload;
        int code;
        std::string text;
    };
    // Balanced and therefore well-formed JSON, but 200 arrays deep. The table expects code 1 for
    // it, whereas the shallow array further down is parsed and gets code 2 for its missing type.
    const std::string nested = std::string(200, '[') + std::string(200, ']');
    // Code 1 means the text did not parse, 2 that a member is absent, 4 that a member is there but
    // empty. The user is looked at before the password: with both absent or both empty, the answer
    // names the user. Member names are case-sensitive, and a type nested below another object does
    // not count.
    const Case cases[] = {
        {"", 1, "error:colud not parse arguments"},
        {"type=info", 1, "error:colud not parse arguments"},
        {"{\"type\":\"info\"", 1, "error:colud not parse arguments"},
        {"{\"type\":\"info\"} trailing", 1, "error:colud not parse arguments"},
        {nested, 1, "error:colud not parse arguments"},
        {"{}", 2, "error:'type' not found"},
        {"[\"type\",\"info\"]", 2, "error:'type' not found"},
        {"{\"proxy_data\":{\"type\":\"info\"}}", 2, "error:'type' not found"},
        {"{\"Type\":\"info\"}", 2, "error:'type' not found"},
        {"{\"type\":\"sign-in\"}", 2, "error:'user' not found"},
        {"{\"type\":\"sign-in\",\"password\":\"p\"}", 2, "error:'user' not found"},
        {"{\"type\":\"sign-in\",\"user\":\"u\"}", 2, "error:'password' not found"},
        {"{\"type\":\"sign-in\",\"user\":\"\",\"password\":\"\"}", 4, "user cannot be empty!"},
        {"{\"type\":\"sign-in\",\"user\":\"\",\"password\":\"p\"}", 4, "user cannot be empty!"},
        {"{\"type\":\"sign-in\",\"user\":\"u\",\"password\":\"\"}", 4, "password cannot be empty!"},
        // An object has no text of its own: it counts as empty.
        {"{\"type\":\"sign-in\",\"user\":{\"a\":\"b\"},\"password\":\"p\"}", 4, "user cannot be empty!"},
    };
    for (const Case& c : cases) {
        // Sixty characters are enough to tell the cases apart and keep the 400 brackets of the
        // nested payload out of the failure output.
        SCOPED_TRACE(c.payload.substr(0, 60));
        next();
        // The return value is 2 here and for answered queries alike, so it says nothing about the
        // outcome. Only the recorder does.
        EXPECT_EQ(query(c.payload), 2);
        ASSERT_EQ(answers->count(), 1u);
        EXPECT_FALSE(answers->first().success);
        EXPECT_EQ(answers->first().code, c.code);
        EXPECT_EQ(answers->first().utf8(), c.text);
    }
    std::string user, password;
    // SetUp removed the item, so a read that finds nothing proves that no case stored a partial
    // sign-in, such as a user without a password.
    EXPECT_FALSE(Credentials::read(ProxyCallback::credentials_service, user, password));
    EXPECT_FALSE(route->is_signed_in());
    EXPECT_TRUE(browser->loaded().empty());
}

TEST_F(ProxyRoute, InfoAnswersTheProxyAndTheReturnUrlAsIndentedJson) {
    // The unknown member is ignored, even though its value is an array.
    EXPECT_EQ(query("{\"type\":\"info\",\"extra\":[1,2]}"), 2);
    ASSERT_EQ(answers->count(), 1u);
    ASSERT_TRUE(answers->first().success);
    // Compared as a whole, so member order, the indent of four spaces and the final newline are
    // fixed too. The port goes in as the number 3128 and comes back as quoted text.
    EXPECT_EQ(answers->first().utf8(), "{\n"
                                       "    \"type\": \"info\",\n"
                                       "    \"return_url\": \"http:\\/\\/start.example\\/path?q=1\",\n"
                                       "    \"proxy_data\": {\n"
                                       "        \"host\": \"proxy.example\",\n"
                                       "        \"port\": \"3128\",\n"
                                       "        \"scheme\": \"basic\"\n"
                                       "    }\n"
                                       "}\n");
    EXPECT_FALSE(route->is_signed_in());
    EXPECT_TRUE(browser->loaded().empty());
}

TEST_F(ProxyRoute, SignInStoresTheCredentialsAndSendsTheMainFrameBack) {
    EXPECT_EQ(query("{\"type\":\"sign-in\",\"user\":\"first\",\"password\":\"one\"}"), 2);
    ASSERT_EQ(answers->count(), 1u);
    ASSERT_TRUE(answers->first().success);
    EXPECT_EQ(answers->first().utf8(), "{\n"
                                       "    \"type\": \"sign-in\",\n"
                                       "    \"return_url\": \"http:\\/\\/start.example\\/path?q=1\",\n"
                                       "    \"proxy_data\": {\n"
                                       "        \"result\": \"ack\"\n"
                                       "    }\n"
                                       "}\n");
    // The flag stays set until a proxy challenge uses it up, which lets the stored item be tried
    // once more.
    EXPECT_TRUE(route->is_signed_in());
    EXPECT_EQ(browser->loaded(), std::vector<std::string>{kStart});

    // A second sign-in changes the one item instead of adding another.
    next();
    EXPECT_EQ(query("{\"type\":\"sign-in\",\"user\":\"second\",\"password\":\"two\"}"), 2);
    ASSERT_EQ(answers->count(), 1u);
    EXPECT_TRUE(answers->first().success);
    std::string user, password;
    ASSERT_TRUE(Credentials::read(ProxyCallback::credentials_service, user, password));
    EXPECT_EQ(user, "second");
    EXPECT_EQ(password, "two");
    // A read returns just one pair, so an item left over for the first account would not show
    // there. Looking up that account by name does show it.
    EXPECT_FALSE(ptest::has_account(ProxyCallback::credentials_service, "first"));
    EXPECT_EQ(browser->loaded(), (std::vector<std::string>{kStart, kStart}));
}

TEST_F(ProxyRoute, NonAsciiCredentialsAreStoredWhole) {
    struct Case {
        std::string payload;
        std::string user;
        std::string password;
    };
    // The byte escapes spell UTF-8 with characters of two, three and four bytes, so a conversion
    // that handles only the short forms would be noticed.
    const std::string user = "J\xC3\xBCrgen \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80";
    const std::string password = "p\xC3\xA4ss \xE2\x82\xAC \xF0\x9F\x99\x82";
    const Case cases[] = {
        // As a page's JSON.stringify sends them (UTF-8 text) and with escapes, surrogates included.
        {"{\"type\":\"sign-in\",\"user\":\"" + user + "\",\"password\":\"" + password + "\"}", user, password},
        {"{\"type\":\"sign-in\",\"user\":\"J\\u00fcrgen \\u65e5\\u672c \\ud83d\\ude00\","
         "\"password\":\"p\\u00e4ss \\u20ac \\ud83d\\ude42\"}",
         user, password},
        {"{\"type\":\"sign-in\",\"user\":\"a \\\"quoted\\\" \\\\ \\/ user\",\"password\":\" \\t \"}",
         "a \"quoted\" \\ / user", " \t "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        next();
        query(c.payload);
        ASSERT_EQ(answers->count(), 1u);
        EXPECT_TRUE(answers->first().success);
        std::string stored_user, stored_password;
        ASSERT_TRUE(Credentials::read(ProxyCallback::credentials_service, stored_user, stored_password));
        EXPECT_EQ(stored_user, c.user);
        EXPECT_EQ(stored_password, c.password);
    }
}

TEST_F(ProxyRoute, CancelAcknowledgesAndChangesNothing) {
    // The item is there beforehand and differs from the user and password sent with the cancel, so
    // both a deletion and an overwrite would show in the read at the end.
    ASSERT_TRUE(Credentials::write(ProxyCallback::credentials_service, "kept", "secret"));
    EXPECT_EQ(query("{\"type\":\"cancel\",\"user\":\"other\",\"password\":\"other\"}"), 2);
    ASSERT_EQ(answers->count(), 1u);
    ASSERT_TRUE(answers->first().success);
    const auto tree = parse(answers->first().utf8());
    EXPECT_EQ(tree.get<std::string>("type"), "cancel");
    EXPECT_EQ(tree.get<std::string>("return_url"), kStart);
    EXPECT_EQ(tree.get<std::string>("proxy_data.result"), "ack");
    EXPECT_FALSE(route->is_signed_in());
    // The route does not navigate on cancel. The page learns the return URL from the answer only.
    EXPECT_TRUE(browser->loaded().empty());
    std::string user, password;
    ASSERT_TRUE(Credentials::read(ProxyCallback::credentials_service, user, password));
    EXPECT_EQ(user, "kept");
    EXPECT_EQ(password, "secret");
}

TEST_F(ProxyRoute, UnknownTypeLeavesTheQueryUnanswered) {
    // The type must match exactly: another case, a missing hyphen or a trailing space makes it
    // unknown. An object as type has no text and behaves like the empty string. All of these
    // differ from an absent type, which is answered with code 2.
    for (const char* payload : {"{\"type\":\"Info\"}", "{\"type\":\"\"}", "{\"type\":\"signin\"}",
                                "{\"type\":{\"name\":\"info\"}}", "{\"type\":\"cancel \"}"}) {
        SCOPED_TRACE(payload);
        next();
        EXPECT_EQ(query(payload), 2);
        EXPECT_EQ(answers->count(), 0u);
    }
    EXPECT_FALSE(route->is_signed_in());
    EXPECT_TRUE(browser->loaded().empty());
}

// Through the real bridge: the route answers the program's own pages only.
TEST_F(ProxyRoute, OnlyClientPagesReachTheRouteThroughTheBridge) {
    zeph::browser::v8::AsyncCallbackHandler bridge;
    {
        // The bridge looks routes up under this mutex from its worker, so the route is added under
        // it as well. The inner scope gives the lock back before the first query.
        std::lock_guard<std::mutex> lock(bridge.get_router()->mutex());
        bridge.get_router()->add(ProxyCallback::route, route);
    }
    // The text before the first colon names the route and the rest, further colons included, is
    // the payload. The payload is a complete sign-in that would succeed if it got through.
    const std::string sign_in = "proxy_callback:{\"type\":\"sign-in\",\"user\":\"evil\",\"password\":\"evil\"}";
    // The list has near misses on purpose: the start page's own host, a file with the sign-in
    // page's name, and a scheme that merely begins with "client".
    for (const char* url : {"http://127.0.0.1:8080/page.html", "https://start.example/", "file:///tmp/proxy.html",
                            "clientx:///resources/pages/proxy.html", "about:blank"}) {
        SCOPED_TRACE(url);
        next();
        CefRefPtr<CefFrame> frame = new htest::FakeFrame(url);
        // OnQuery returns true even for a refused sender: the query counts as taken, and the
        // refusal arrives through the callback.
        ASSERT_TRUE(bridge.OnQuery(browser, frame, 1, sign_in, false, answers));
        // The answer may come from another thread, so the recorder is read only after this wait.
        ASSERT_TRUE(answers->wait_for(1));
        EXPECT_FALSE(answers->first().success);
        EXPECT_EQ(answers->first().code, zeph::browser::v8::AsyncCallbackHandler::refused_sender_code);
        EXPECT_EQ(answers->first().utf8(), zeph::browser::v8::AsyncCallbackHandler::refused_sender_text);
    }
    std::string user, password;
    EXPECT_FALSE(Credentials::read(ProxyCallback::credentials_service, user, password));
    EXPECT_FALSE(route->is_signed_in());

    next();
    // The same bridge and route now answer, which shows that the refusals above came from the
    // sender's URL and not from a faulty set-up.
    CefRefPtr<CefFrame> page = new htest::FakeFrame("client:///resources/pages/proxy.html");
    ASSERT_TRUE(bridge.OnQuery(browser, page, 2, "proxy_callback:{\"type\":\"info\"}", false, answers));
    ASSERT_TRUE(answers->wait_for(1));
    ASSERT_TRUE(answers->first().success);
    EXPECT_EQ(parse(answers->first().utf8()).get<std::string>("proxy_data.host"), "proxy.example");
}

} // namespace
