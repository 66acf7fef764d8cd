// The engine behind a real proxy (tinyproxy with basic authentication): the system proxy settings
// apply (http_proxy), and the proxy's challenge reaches GetAuthCredentials as a proxy challenge.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include <unistd.h>

#include "EngineFixture.h"
#include "include/cef_request_context.h"

namespace platform_cef_test {
namespace {

std::unique_ptr<LocalServer> g_backend, g_proxy;

class ProxyEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    g_backend = std::make_unique<LocalServer>(LocalServer::python({TAVRIN_AUTH_SERVER, "open"}));
    ASSERT_GT(g_backend->port(), 0);
    int port = unused_port();
    char dir[] = "/tmp/tavrin-proxy-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    dir_ = dir;
    config_ = dir_ + "/tinyproxy.conf";
    std::ofstream(config_) << "Port " << port << "\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\nAllow 127.0.0.1\n"
                           << "BasicAuth user password\nLogLevel Critical\n";
    g_proxy = std::make_unique<LocalServer>(LocalServer::tinyproxy(config_, port));
    ASSERT_GT(g_proxy->port(), 0);
    // WebKit's default proxy mode takes the system settings; here the environment's.
    setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(port)).c_str(), 1);
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
    start_engine();
  }
  void TearDown() override {
    stop_engine();
    g_proxy.reset();
    g_backend.reset();
    std::remove(config_.c_str());
    rmdir(dir_.c_str());
  }

 private:
  std::string dir_, config_;
};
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
  const std::string url = "http://127.0.0.1:" + std::to_string(g_backend->port()) + "/proxied";
  CefRefPtr<CefBrowser> browser =
      CefBrowserHost::CreateBrowserSync(info, client, url, browser_settings(), nullptr, nullptr);
  ASSERT_TRUE(browser);
  ASSERT_TRUE(run_until([&] { return !client->load_end_status.empty() || client->load_error != 0; }));
  ASSERT_FALSE(client->auth.empty());
  EXPECT_EQ(client->auth.front(), "proxy|127.0.0.1|" + std::to_string(g_proxy->port()) + "|Tinyproxy|basic");
  EXPECT_EQ(client->load_error, 0);
  EXPECT_EQ(client->load_end_status, std::vector<int>{200});
  EXPECT_TRUE(run_until([&] { return !client->titles.empty() && client->titles.back() == "authorized"; }, 5));
  browser->GetHost()->CloseBrowser(false);
  EXPECT_TRUE(run_until([&] { return client->closed == 1; }, 10));
}

}  // namespace
}  // namespace platform_cef_test
