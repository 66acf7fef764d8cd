// A cancelled proxy challenge should deny only the request it belongs to: in the same process, a
// later load through the proxy should meet the challenge again and reach GetAuthCredentials.
// Its own test process, so that no earlier sign-in leaves the proxy's login in the engine.
//
// Disabled: after the first proxy challenge of a process is answered with anything but accepted
// credentials (cancel, no credential, a refused credential), WebKit's network process never raises
// another proxy challenge; later loads end on the proxy's 407 page. Only a new network process asks
// again.
#include "ProxyEnvironment.h"

namespace platform_cef_test {
namespace {

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new ProxyEnvironment());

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

TEST(EngineProxyCancelTest, DISABLED_ACancelledChallengeIsAskedAgainByTheNextLoad) {
  TestWindow window;
  CefRefPtr<CancellingClient> client = new CancellingClient();
  client->auth_user = "user";
  client->auth_password = "password";
  CefWindowInfo info;
  info.SetAsChild(window.box, 0, 0, 640, 480);
  CefRefPtr<CefBrowser> browser =
      CefBrowserHost::CreateBrowserSync(info, client, backend_url("/first"), browser_settings(), nullptr, nullptr);
  ASSERT_TRUE(browser);
  ASSERT_TRUE(run_until([&] { return !client->auth.empty(); }));
  // The page loaded from within the handler is the one the view shows.
  ASSERT_TRUE(run_until([&] { return browser->GetMainFrame()->GetURL().ToString() == client->load_on_cancel; }));

  // The next load through the proxy is asked again; answered, it loads the page.
  client->cancel = false;
  client->titles.clear();
  browser->GetMainFrame()->LoadURL(backend_url("/second"));
  ASSERT_TRUE(run_until([&] { return client->auth.size() >= 2; }, 30))
      << "no second challenge; loads ended " << ::testing::PrintToString(client->load_end_status) << ", titles "
      << ::testing::PrintToString(client->titles);
  EXPECT_EQ(client->auth, (std::vector<std::string>{
                              "cancelled", "proxy|127.0.0.1|" + std::to_string(g_proxy->port()) + "|Tinyproxy|basic"}));
  EXPECT_TRUE(run_until([&] { return !client->titles.empty() && client->titles.back() == "authorized"; }, 30));
  browser->GetHost()->CloseBrowser(false);
  EXPECT_TRUE(run_until([&] { return client->closed == 1; }, 10));
}

}  // namespace
}  // namespace platform_cef_test
