// The engine behind a real proxy (tinyproxy with basic authentication): the system proxy settings
// apply (http_proxy), and the proxy's challenge reaches GetAuthCredentials as a proxy challenge.
#include "ProxyEnvironment.h"
#include "include/cef_request_context.h"

namespace platform_cef_test {
namespace {

// Sends one page load through the proxy and lets the client answer the challenge with the
// credentials set on it. GoogleTest sets up this registered environment before the test body runs,
// so g_proxy can be used there. The proxy preference is set before the browser exists, so its
// first load already falls under it.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new ProxyEnvironment());

TEST(EngineProxyTest, ProxyChallengeIsAnsweredThroughTheAuthCallback) {
  CefRefPtr<CefDictionaryValue> dict = CefDictionaryValue::Create();
  dict->SetString("mode", "auto-detect");
  CefRefPtr<CefValue> value = CefValue::Create();
  value->SetDictionary(dict);
  CefString error;
  ASSERT_TRUE(CefRequestContext::GetGlobalContext()->SetPreference("proxy", value, error)) << error.ToString();

  TestWindow window;
  CefRefPtr<RecordingClient> client = new RecordingClient();
  client->auth_user = "user";
  client->auth_password = "password";
  CefWindowInfo info;
  info.SetAsChild(window.box, 0, 0, 640, 480);
  const std::string url = backend_url("/proxied");
  CefRefPtr<CefBrowser> browser =
      CefBrowserHost::CreateBrowserSync(info, client, url, browser_settings(), nullptr, nullptr);
  ASSERT_TRUE(browser);
  // Waits for either outcome, so a failed load ends the wait early and shows in the checks below.
  ASSERT_TRUE(run_until([&] { return !client->load_end_status.empty() || client->load_error != 0; }));
  ASSERT_FALSE(client->auth.empty());
  EXPECT_EQ(client->auth.front(), "proxy|127.0.0.1|" + std::to_string(g_proxy->port()) + "|Tinyproxy|basic");
  EXPECT_EQ(client->load_error, 0);
  // Exactly one entry: the challenge must not count as a load end of its own.
  EXPECT_EQ(client->load_end_status, std::vector<int>{200});
  EXPECT_TRUE(run_until([&] { return !client->titles.empty() && client->titles.back() == "authorized"; }, 5));
  browser->GetHost()->CloseBrowser(false);
  EXPECT_TRUE(run_until([&] { return client->closed == 1; }, 10));
}

}  // namespace
}  // namespace platform_cef_test
