#pragma once
/// The engine behind tinyproxy with basic authentication ("user" / "password") in front of an open
/// local server; the proxy reaches the engine through http_proxy (WebKit's default proxy mode).
/// One per test process, as the engine is.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include <unistd.h>

#include "EngineFixture.h"

namespace platform_cef_test {

/// The server behind the proxy and the proxy itself, set while the environment is up.
inline std::unique_ptr<LocalServer> g_backend, g_proxy;

class ProxyEnvironment : public ::testing::Environment {
 public:
  /// `direct_hosts`: the no_proxy list, hosts the engine reaches without the proxy.
  explicit ProxyEnvironment(std::string direct_hosts = "") : direct_hosts_(std::move(direct_hosts)) {}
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
    unsetenv("NO_PROXY");
    if (direct_hosts_.empty()) unsetenv("no_proxy");
    else setenv("no_proxy", direct_hosts_.c_str(), 1);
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
  std::string direct_hosts_, dir_, config_;
};

/// A URL of the server behind the proxy; `host` may name it otherwise (e.g. a direct host).
inline std::string backend_url(const std::string& path, const std::string& host = "127.0.0.1") {
  return "http://" + host + ":" + std::to_string(g_backend->port()) + path;
}

}  // namespace platform_cef_test
