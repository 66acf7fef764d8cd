// The request handler's answer to credential requests, with the private keyring of
// scripts/with-display.sh: when the stored item is offered, when the sign-in page is shown.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ProxyDoubles.h"
#include "ProxyKeyring.h"
#include "TestDoubles.h"
#include "browser/BrowserSession.h"
#include "browser/helper/Credentials.h"
#include "browser/v8/Router.h"
#include "browser/v8/callback/ProxyCallback.h"
#include "browser/zcef/RequestHandler.h"

namespace {

using ptest::FrameBrowser;
using ptest::RecordingAuthCallback;
using zeph::browser::helper::Credentials;
using zeph::browser::v8::callback::ProxyCallback;

const std::string kStart = "http://start.example/index.html";
const std::string kPage = "client:///resources/pages/proxy.html";

class AuthCredentials : public ptest::KeyringTest {
protected:
    AuthCredentials() {
        session->config.url = kStart;
        handler->set_session(session);
    }

    // One challenge; the callback that recorded its answer.
    CefRefPtr<RecordingAuthCallback> challenge(bool proxy = true, const std::string& host = "127.0.0.1",
                                               int port = 8888) {
        CefRefPtr<RecordingAuthCallback> callback = new RecordingAuthCallback();
        handled.push_back(handler->GetAuthCredentials(browser, "http://origin.example/", proxy, host, port,
                                                      "Tinyproxy", "basic", callback));
        return callback;
    }
    std::shared_ptr<ProxyCallback> route() {
        std::lock_guard<std::mutex> lock(routes->mutex());
        return std::dynamic_pointer_cast<ProxyCallback>(routes->get(ProxyCallback::route));
    }
    // A sign-in through the route, as the page sends it.
    void sign_in(const std::string& user, const std::string& password) {
        CefRefPtr<htest::RecordingCallback> answer = new htest::RecordingCallback();
        ASSERT_TRUE(route());
        route()->callback("{\"type\":\"sign-in\",\"user\":\"" + user + "\",\"password\":\"" + password + "\"}",
                          browser, nullptr, answer);
        ASSERT_EQ(answer->count(), 1u);
        ASSERT_TRUE(answer->first().success);
    }

    std::shared_ptr<zeph::browser::BrowserSession> session = std::make_shared<zeph::browser::BrowserSession>();
    std::shared_ptr<zeph::browser::v8::Router> routes = std::make_shared<zeph::browser::v8::Router>();
    CefRefPtr<zeph::browser::zcef::RequestHandler> handler = new zeph::browser::zcef::RequestHandler(nullptr, routes);
    CefRefPtr<FrameBrowser> browser = new FrameBrowser();
    std::vector<bool> handled;
};

TEST_F(AuthCredentials, ServerChallengeIsNotHandled) {
    ASSERT_TRUE(Credentials::write(ProxyCallback::credentials_service, "user", "password"));
    auto callback = challenge(false);
    EXPECT_EQ(handled, std::vector<bool>{false});
    EXPECT_EQ(callback->continued + callback->canceled, 0);
    EXPECT_TRUE(browser->loaded().empty());
    EXPECT_FALSE(route());
    // The server challenge used up nothing: the first proxy challenge still takes the item.
    EXPECT_EQ(challenge()->continued, 1);
}

TEST_F(AuthCredentials, FirstChallengeWithoutItemShowsTheSignInPage) {
    auto callback = challenge(true, "proxy.example", 3128);
    EXPECT_EQ(handled, std::vector<bool>{true});
    EXPECT_EQ(callback->continued, 0);
    EXPECT_EQ(callback->canceled, 1);
    EXPECT_EQ(browser->loaded(), std::vector<std::string>{kPage});
    auto first = route();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->get_return_url(), kStart);
    EXPECT_EQ(first->get_host(), "proxy.example");
    EXPECT_EQ(first->get_port(), 3128);
    EXPECT_EQ(first->get_scheme(), "basic");

    // Without a sign-in in between, a later challenge shows the page again and does not try an
    // item that appeared meanwhile; the route keeps the first challenge's values.
    ASSERT_TRUE(Credentials::write(ProxyCallback::credentials_service, "user", "password"));
    auto again = challenge(true, "other.example", 1);
    EXPECT_EQ(again->continued, 0);
    EXPECT_EQ(again->canceled, 1);
    EXPECT_EQ(browser->loaded(), (std::vector<std::string>{kPage, kPage}));
    EXPECT_EQ(route(), first);
    EXPECT_EQ(first->get_host(), "proxy.example");
}

TEST_F(AuthCredentials, StoredItemAnswersTheFirstChallenge) {
    const std::string user = "J\xC3\xBCrgen \xF0\x9F\x98\x80";
    const std::string password = "p\xC3\xA4ss \xE2\x82\xAC";
    ASSERT_TRUE(Credentials::write(ProxyCallback::credentials_service, user, password));
    auto callback = challenge();
    EXPECT_EQ(handled, std::vector<bool>{true});
    EXPECT_EQ(callback->continued, 1);
    EXPECT_EQ(callback->canceled, 0);
    EXPECT_EQ(callback->user, u"J\u00fcrgen \U0001F600");
    EXPECT_EQ(callback->password, u"p\u00e4ss \u20ac");
    EXPECT_TRUE(browser->loaded().empty());
    EXPECT_FALSE(route());

    // The proxy refused the item and asks again: now the page.
    auto refused = challenge();
    EXPECT_EQ(refused->continued, 0);
    EXPECT_EQ(refused->canceled, 1);
    EXPECT_EQ(browser->loaded(), std::vector<std::string>{kPage});
    EXPECT_TRUE(route());
}

TEST_F(AuthCredentials, AfterSignInTheItemIsTriedOnce) {
    challenge(); // no item: the page, and the route
    sign_in("user", "password");
    ASSERT_TRUE(route()->is_signed_in());
    EXPECT_EQ(browser->loaded(), (std::vector<std::string>{kPage, kStart}));

    auto answered = challenge();
    EXPECT_EQ(answered->continued, 1);
    EXPECT_EQ(answered->canceled, 0);
    EXPECT_EQ(answered->user, u"user");
    EXPECT_EQ(answered->password, u"password");
    EXPECT_FALSE(route()->is_signed_in());

    // Refused again: the flag is spent, so the page comes back rather than a loop of retries.
    auto refused = challenge();
    EXPECT_EQ(refused->continued, 0);
    EXPECT_EQ(refused->canceled, 1);
    EXPECT_EQ(browser->loaded(), (std::vector<std::string>{kPage, kStart, kPage}));

    // A new sign-in is tried on the next challenge with the new values.
    sign_in("second", "two");
    auto second = challenge();
    EXPECT_EQ(second->continued, 1);
    EXPECT_EQ(second->user, u"second");
    EXPECT_EQ(second->password, u"two");
}

TEST_F(AuthCredentials, SignInWhoseItemIsGoneShowsThePageAgain) {
    challenge();
    sign_in("user", "password");
    ASSERT_TRUE(tavrin::test::delete_items(ProxyCallback::credentials_service));
    auto callback = challenge();
    EXPECT_EQ(callback->continued, 0);
    EXPECT_EQ(callback->canceled, 1);
    EXPECT_FALSE(route()->is_signed_in());
    EXPECT_EQ(browser->loaded(), (std::vector<std::string>{kPage, kStart, kPage}));
}

TEST_F(AuthCredentials, WithoutSessionTheReturnUrlIsTheChallengesOrigin) {
    CefRefPtr<zeph::browser::zcef::RequestHandler> bare = new zeph::browser::zcef::RequestHandler(nullptr, routes);
    CefRefPtr<RecordingAuthCallback> callback = new RecordingAuthCallback();
    EXPECT_TRUE(bare->GetAuthCredentials(browser, "http://origin.example/", true, "127.0.0.1", 8888, "Tinyproxy",
                                         "basic", callback));
    EXPECT_EQ(callback->canceled, 1);
    ASSERT_TRUE(route());
    EXPECT_EQ(route()->get_return_url(), "http://origin.example/");
}

} // namespace
