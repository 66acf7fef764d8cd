// A cancelled proxy challenge denies only the request it belongs to: in the same process, a later
// load through the proxy meets the challenge again and reaches GetAuthCredentials. (libsoup keeps
// a cancelled proxy login for its whole session, so the engine restarts its network process; the
// cookies go over to the new one.) Its own test process, so that no earlier sign-in leaves the
// proxy's login in the engine.
#include "ProxyEnvironment.h"

namespace platform_cef_test {
namespace {

// "localhost" is the server behind the proxy reached directly, for the cookie.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new ProxyEnvironment("localhost"));

/// Cancels every challenge while `cancel` holds, after loading `load_on_cancel` as a program showing
/// its own sign-in page does; answers with the recorded credentials otherwise (UI thread).
class CancellingClient : public RecordingClient {
 public:
  bool GetAuthCredentials(CefRefPtr<CefBrowser> browser, const CefString& origin, bool is_proxy, const CefString& host,
                          int port, const CefString& realm, const CefString& scheme,
                          CefRefPtr<CefAuthCallback> callback) override {
    if (!cancel) return RecordingClient::GetAuthCredentials(browser, origin, is_proxy, host, port, realm, scheme, callback);
    auth.push_back("cancelled");
    browser->GetMainFrame()->LoadURL(load_on_cancel);
    callback->Cancel();
    return true;
  }
  bool cancel = true;
  std::string load_on_cancel = "about:blank#signin";
};

TEST(EngineProxyCancelTest, ACancelledChallengeIsAskedAgainByTheNextLoad) {
  TestWindow window;
  CefRefPtr<CancellingClient> client = new CancellingClient();
  client->auth_user = "user";
  client->auth_password = "password";
  CefWindowInfo info;
  info.SetAsChild(window.box, 0, 0, 640, 480);
  // A session cookie from before the cancel, set without the proxy.
  CefRefPtr<CefBrowser> browser = CefBrowserHost::CreateBrowserSync(
      info, client, backend_url("/set-cookie", "localhost"), browser_settings(), nullptr, nullptr);
  ASSERT_TRUE(browser);
  ASSERT_TRUE(run_until([&] { return !client->titles.empty() && client->titles.back() == "authorized"; }, 30));
  ASSERT_TRUE(client->auth.empty());
  browser->GetMainFrame()->LoadURL(backend_url("/first"));
  ASSERT_TRUE(run_until([&] { return !client->auth.empty(); }));
  // The page loaded from within the handler is the one the view shows.
  ASSERT_TRUE(run_until([&] { return browser->GetMainFrame()->GetURL().ToString() == client->load_on_cancel; }));

  // The next load through the proxy is asked again; answered, it loads the page.
  client->cancel = false;
  client->titles.clear();
  browser->GetMainFrame()->LoadURL(backend_url("/second"));
  ASSERT_TRUE(run_until([&] { return client->auth.size() >= 2; }, 30))
      << "no second challenge; loads ended " << ::testing::PrintToString(client->load_end_status) << ", titles "
      << ::testing::PrintToString(client->titles) << ", last error " << client->load_error << " for " << client->load_error_url;
  EXPECT_EQ(client->auth, (std::vector<std::string>{
                              "cancelled", "proxy|127.0.0.1|" + std::to_string(g_proxy->port()) + "|Tinyproxy|basic"}));
  EXPECT_TRUE(run_until([&] { return !client->titles.empty() && client->titles.back() == "authorized"; }, 30));

  // The cookie went over to the new network process.
  browser->GetMainFrame()->LoadURL(backend_url("/cookie", "localhost"));
  EXPECT_TRUE(run_until([&] { return !client->titles.empty() && client->titles.back().rfind("cookie:", 0) == 0; }, 30));
  EXPECT_EQ(client->titles.back(), "cookie:session=kept");
  browser->GetHost()->CloseBrowser(false);
  EXPECT_TRUE(run_until([&] { return client->closed == 1; }, 10));
}

}  // namespace
}  // namespace platform_cef_test
