// CefURLRequest through the loaded framework against a local HTTP server, and through tinyproxy
// with basic authentication (the Proxy tests run in their own process, see CMakeLists.txt).
#include <gtest/gtest.h>

#include <glib-object.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "include/wrapper/cef_closure_task.h"
#include "LocalHttpServer.h"
#include "Tinyproxy.h"
#include "include/cef_app.h"
#include "include/cef_request.h"
#include "include/cef_request_context.h"
#include "include/cef_task.h"
#include "include/cef_urlrequest.h"
#include "include/wrapper/cef_library_loader.h"

using tavrin::test::LocalHttpServer;
using tavrin::test::Tinyproxy;

namespace {

constexpr auto kLimit = std::chrono::seconds(30);
// How often the engine asks again for credentials that were refused.
constexpr size_t tavrin_auth_retries = 3;

bool proxy_run() { return g_getenv("TAVRIN_URLREQUEST_PROXY_RUN") != nullptr; }

Tinyproxy proxy;

// The GObject types of a URL-request session and of GIO's sockets that were initialised when
// CefInitialize returned, before any request; by name, so that the test itself initialises none.
const char* const kSessionTypes[] = {"SoupSession",   "SoupMessage",        "SoupCookieJar",  "GSocketAddress",
                                     "GInetAddress",  "GInetSocketAddress", "GSocketClient",  "GSocketConnection",
                                     "GNetworkAddress", "GProxyAddress",    "GUnixSocketAddress"};
std::vector<std::string> types_not_ready;

/// Loads the framework from the bundle tree and starts the engine once for all tests.
class Engine : public ::testing::Environment {
 public:
  void SetUp() override {
    if (proxy_run()) {
      ASSERT_TRUE(proxy.start());
      // Before the engine starts, so that the system proxy resolver sees it from the first use.
      std::string address = "http://127.0.0.1:" + std::to_string(proxy.port());
      g_setenv("http_proxy", address.c_str(), TRUE);
      g_unsetenv("no_proxy");
      g_unsetenv("NO_PROXY");
    } else {
      g_unsetenv("http_proxy");
      g_unsetenv("HTTP_PROXY");
    }
    ASSERT_EQ(cef_load_library(TAVRIN_TEST_FRAMEWORK), 1);
    static char name[] = "platform_urlrequest_test";
    static char* argv[] = {name, nullptr};
    CefSettings settings;
    ASSERT_TRUE(CefInitialize(CefMainArgs(1, argv), settings, nullptr, nullptr));
    for (const char* name : kSessionTypes) {
      const GType type = g_type_from_name(name);
      if (type == 0 || g_type_class_peek(type) == nullptr) {
        types_not_ready.push_back(name);
      }
    }
  }
  void TearDown() override {
    CefShutdown();
    proxy.stop();
  }
};

const ::testing::Environment* const engine = ::testing::AddGlobalTestEnvironment(new Engine);

enum class AuthAnswer { Decline, Continue, CancelCallback };

/// Records what the request tells its client, and on which thread.
class Client : public CefURLRequestClient {
 public:
  void OnRequestComplete(CefRefPtr<CefURLRequest> request) override {
    std::lock_guard<std::mutex> lock(mutex);
    wrong_thread |= !CefCurrentlyOn(TID_FILE_USER_VISIBLE);
    ++completions;
    status = request->GetRequestStatus();
    error = request->GetRequestError();
    response = request->GetResponse();
    done.notify_all();
  }
  void OnDownloadProgress(CefRefPtr<CefURLRequest>, int64 current, int64 total) override {
    std::lock_guard<std::mutex> lock(mutex);
    wrong_thread |= !CefCurrentlyOn(TID_FILE_USER_VISIBLE);
    progress.emplace_back(current, total);
  }
  void OnDownloadData(CefRefPtr<CefURLRequest> request, const void* data, size_t length) override {
    std::lock_guard<std::mutex> lock(mutex);
    wrong_thread |= !CefCurrentlyOn(TID_FILE_USER_VISIBLE);
    body.append(static_cast<const char*>(data), length);
    if (cancel_on_data) {
      cancel_on_data = false;
      request->Cancel();
    }
    done.notify_all();
  }
  bool GetAuthCredentials(bool isProxy, const CefString& host, int port, const CefString& realm,
                          const CefString& scheme, CefRefPtr<CefAuthCallback> callback) override {
    std::lock_guard<std::mutex> lock(mutex);
    wrong_thread |= !CefCurrentlyOn(TID_FILE_USER_VISIBLE);
    auth_calls.push_back({isProxy, host.ToString(), port, realm.ToString(), scheme.ToString()});
    switch (auth_answer) {
      case AuthAnswer::Decline:
        return false;
      case AuthAnswer::Continue:
        callback->Continue(user, password);
        return true;
      case AuthAnswer::CancelCallback:
        callback->Cancel();
        return true;
    }
    return false;
  }

  /// Waits for OnRequestComplete; false after the time limit.
  bool wait() {
    std::unique_lock<std::mutex> lock(mutex);
    return done.wait_for(lock, kLimit, [&] { return completions > 0; });
  }

  struct AuthCall {
    bool is_proxy;
    std::string host;
    int port;
    std::string realm;
    std::string scheme;
  };

  std::mutex mutex;
  std::condition_variable done;
  int completions = 0;
  cef_urlrequest_status_t status = UR_UNKNOWN;
  cef_errorcode_t error = ERR_NONE;
  CefRefPtr<CefResponse> response;
  std::string body;
  std::vector<std::pair<int64, int64>> progress;
  bool wrong_thread = false;
  bool cancel_on_data = false;
  AuthAnswer auth_answer = AuthAnswer::Decline;
  std::string user = "user";
  std::string password = "password";
  std::vector<AuthCall> auth_calls;
  IMPLEMENT_REFCOUNTING(Client);
};

CefRefPtr<CefRequest> get(const std::string& url) {
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetMethod("GET");
  request->SetURL(url);
  return request;
}

/// Creates the request on TID_FILE_USER_VISIBLE, as the program does, and returns it.
CefRefPtr<CefURLRequest> create(CefRefPtr<CefRequest> request, CefRefPtr<Client> client,
                                CefRefPtr<CefRequestContext> context = nullptr) {
  std::mutex mutex;
  std::condition_variable made;
  bool ready = false;
  CefRefPtr<CefURLRequest> created;
  CefPostTask(TID_FILE_USER_VISIBLE, CefCreateClosureTask([&] {
                CefRefPtr<CefURLRequest> url_request = CefURLRequest::Create(request, client, context);
                std::lock_guard<std::mutex> lock(mutex);
                created = url_request;
                ready = true;
                made.notify_all();
              }));
  std::unique_lock<std::mutex> lock(mutex);
  made.wait_for(lock, kLimit, [&] { return ready; });
  return created;
}

CefRefPtr<CefRequestContext> new_context() {
  return CefRequestContext::CreateContext(CefRequestContextSettings(), nullptr);
}

class URLRequest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (proxy_run()) {
      GTEST_SKIP() << "direct requests run in the other process";
    }
  }
  LocalHttpServer server;
};

// Two threads that first meet these types at once can deadlock in GLib's type system, so the
// engine initialises them on the thread that starts it, before its threads (or GTK's) run.
TEST(URLRequestTypes, ReadyWhenTheEngineHasStarted) {
  EXPECT_TRUE(types_not_ready.empty()) << types_not_ready.size() << " not initialised, first "
                                       << (types_not_ready.empty() ? "" : types_not_ready.front());
}

TEST_F(URLRequest, OkAnswerDeliversBodyProgressAndResponse) {
  CefRefPtr<Client> client = new Client();
  CefRefPtr<CefURLRequest> request = create(get(server.url("/hello")), client, new_context());
  ASSERT_TRUE(request);
  ASSERT_TRUE(client->wait());
  EXPECT_EQ(client->status, UR_SUCCESS);
  EXPECT_EQ(client->error, ERR_NONE);
  EXPECT_EQ(client->body, "hello world");
  ASSERT_TRUE(client->response);
  EXPECT_EQ(client->response->GetStatus(), 200);
  EXPECT_EQ(client->response->GetMimeType().ToString(), "text/plain");
  EXPECT_EQ(client->response->GetCharset().ToString(), "utf-8");
  EXPECT_EQ(client->response->GetHeaderByName("x-test").ToString(), "yes");
  CefResponse::HeaderMap headers;
  client->response->GetHeaderMap(headers);
  EXPECT_EQ(headers.count(CefString("Content-Length")), 1u);
  ASSERT_FALSE(client->progress.empty());
  EXPECT_EQ(client->progress.front(), std::make_pair(int64{0}, int64{11}));
  EXPECT_EQ(client->progress.back(), std::make_pair(int64{11}, int64{11}));
  EXPECT_EQ(request->GetRequestStatus(), UR_SUCCESS);
  EXPECT_FALSE(client->wrong_thread);
  EXPECT_EQ(client->completions, 1);
}

TEST_F(URLRequest, LargeBodyArrivesInPartsAndWhole) {
  CefRefPtr<Client> client = new Client();
  // Made on another thread than TID_FILE_USER_VISIBLE: the callbacks still come there.
  CefRefPtr<CefURLRequest> request = CefURLRequest::Create(get(server.url("/big")), client, nullptr);
  ASSERT_TRUE(request);
  ASSERT_TRUE(client->wait());
  EXPECT_EQ(client->status, UR_SUCCESS);
  EXPECT_EQ(client->body, std::string(LocalHttpServer::kBigSize, 'b'));
  EXPECT_GT(client->progress.size(), 2u);
  EXPECT_EQ(client->progress.back().first, static_cast<int64>(LocalHttpServer::kBigSize));
  EXPECT_FALSE(client->wrong_thread);
}

TEST_F(URLRequest, HttpErrorStatusIsASuccessfulRequest) {
  CefRefPtr<Client> client = new Client();
  CefRefPtr<CefURLRequest> request = create(get(server.url("/missing")), client);
  ASSERT_TRUE(client->wait());
  EXPECT_EQ(client->status, UR_SUCCESS);
  ASSERT_TRUE(client->response);
  EXPECT_EQ(client->response->GetStatus(), 404);
  EXPECT_EQ(client->response->GetMimeType().ToString(), "text/html");
  EXPECT_EQ(client->body, "<h1>missing</h1>");
}

TEST_F(URLRequest, BodyCutShortOfItsLengthFails) {
  CefRefPtr<Client> client = new Client();
  create(get(server.url("/short")), client);
  ASSERT_TRUE(client->wait());
  EXPECT_EQ(client->status, UR_FAILED);
  EXPECT_EQ(client->error, ERR_CONNECTION_CLOSED);
  EXPECT_EQ(client->body, "short");
}

TEST_F(URLRequest, FailuresCompleteWithUrFailedAndNeverHang) {
  struct Case {
    std::string url;
    cef_errorcode_t error;
  } cases[] = {
      {"http://127.0.0.1:" + std::to_string(LocalHttpServer::unused_port()) + "/", ERR_CONNECTION_REFUSED},
      {"http://[bad", ERR_INVALID_URL},
      {"not a url at all", ERR_INVALID_URL},
      {"ftp://127.0.0.1/file", ERR_DISALLOWED_URL_SCHEME},
      // A link-local address without an interface cannot be reached: no packet leaves the host.
      {"http://[fe80::1]:9/", ERR_FAILED},
  };
  for (const Case& c : cases) {
    CefRefPtr<Client> client = new Client();
    CefRefPtr<CefURLRequest> request = create(get(c.url), client);
    ASSERT_TRUE(request) << c.url;
    ASSERT_TRUE(client->wait()) << c.url;
    EXPECT_EQ(client->status, UR_FAILED) << c.url;
    if (c.error != ERR_FAILED) {
      EXPECT_EQ(client->error, c.error) << c.url;
    } else {
      EXPECT_LT(client->error, ERR_NONE) << c.url;
    }
    EXPECT_FALSE(client->response) << c.url;
    EXPECT_EQ(client->completions, 1) << c.url;
  }
}

TEST_F(URLRequest, CancelMidBodyEndsTheRequestAndTheConnection) {
  struct Case {
    const char* name;
    bool from_callback;
  } cases[] = {{"from OnDownloadData", true}, {"from another thread", false}};
  int abandoned = 0;
  for (const Case& c : cases) {
    CefRefPtr<Client> client = new Client();
    client->cancel_on_data = c.from_callback;
    CefRefPtr<CefURLRequest> request = create(get(server.url("/stall")), client);
    ASSERT_TRUE(request);
    if (!c.from_callback) {
      std::unique_lock<std::mutex> lock(client->mutex);
      ASSERT_TRUE(client->done.wait_for(lock, kLimit, [&] { return !client->body.empty(); }));
      lock.unlock();
      request->Cancel();
    }
    ASSERT_TRUE(client->wait()) << c.name;
    EXPECT_EQ(client->status, UR_CANCELED) << c.name;
    EXPECT_EQ(client->error, ERR_ABORTED) << c.name;
    EXPECT_LT(client->body.size(), LocalHttpServer::kBigSize) << c.name;
    request->Cancel();  // after completion: nothing more happens
    ++abandoned;
    auto end = std::chrono::steady_clock::now() + kLimit;
    while (server.abandoned_stalls() < abandoned && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(server.abandoned_stalls(), abandoned) << c.name;
    EXPECT_EQ(client->completions, 1) << c.name;
  }
}

TEST_F(URLRequest, OriginPolicySendsOnlyTheOrigin) {
  struct Case {
    cef_referrer_policy_t policy;
    std::string sent;
  } cases[] = {
      {REFERRER_POLICY_ORIGIN, "Referer: http://app.example.test:8080/\r\n"},
      {REFERRER_POLICY_DEFAULT, "Referer: http://app.example.test:8080/start/page?x=1\r\n"},
      {REFERRER_POLICY_NO_REFERRER, ""},
  };
  for (const Case& c : cases) {
    CefRefPtr<Client> client = new Client();
    CefRefPtr<CefRequest> request = get(server.url("/echo"));
    request->SetReferrer("http://user:secret@app.example.test:8080/start/page?x=1#frag", c.policy);
    create(request, client);
    ASSERT_TRUE(client->wait());
    EXPECT_EQ(client->status, UR_SUCCESS);
    if (c.sent.empty()) {
      EXPECT_EQ(client->body.find("Referer"), std::string::npos) << client->body;
    } else {
      EXPECT_NE(client->body.find(c.sent), std::string::npos) << client->body;
    }
  }
}

TEST_F(URLRequest, ContextsShareNoCookies) {
  CefRefPtr<CefRequestContext> first = new_context();
  CefRefPtr<CefRequestContext> second = new_context();
  CefRefPtr<Client> setter = new Client();
  CefRefPtr<CefURLRequest> kept = create(get(server.url("/set-cookie")), setter, first);
  ASSERT_TRUE(setter->wait());

  CefRefPtr<Client> same = new Client();
  create(get(server.url("/echo")), same, first);
  ASSERT_TRUE(same->wait());
  EXPECT_NE(same->body.find("Cookie: flavour=oat"), std::string::npos) << same->body;

  CefRefPtr<Client> other = new Client();
  create(get(server.url("/echo")), other, second);
  ASSERT_TRUE(other->wait());
  EXPECT_EQ(other->body.find("flavour"), std::string::npos) << other->body;
}

/// Continues the challenge of `url` with user:password; the answer is `body`, and the one
/// challenge came as expected.
void expect_answered_challenge(const std::string& url, const std::string& body, bool is_proxy, int port,
                               const std::string& realm) {
  CefRefPtr<Client> client = new Client();
  client->auth_answer = AuthAnswer::Continue;
  create(get(url), client, new_context());
  ASSERT_TRUE(client->wait());
  EXPECT_EQ(client->status, UR_SUCCESS);
  ASSERT_TRUE(client->response);
  EXPECT_EQ(client->response->GetStatus(), 200);
  EXPECT_EQ(client->body, body);
  ASSERT_EQ(client->auth_calls.size(), 1u);
  const Client::AuthCall& call = client->auth_calls[0];
  EXPECT_EQ(call.is_proxy, is_proxy);
  EXPECT_EQ(call.host, "127.0.0.1");
  EXPECT_EQ(call.port, port);
  EXPECT_EQ(call.realm, realm);
  EXPECT_EQ(call.scheme, "basic");
  EXPECT_FALSE(client->wrong_thread);
}

TEST_F(URLRequest, ServerCredentialsAreAskedForAndUsed) {
  expect_answered_challenge(server.url("/auth"), "welcome", false, server.port(), "site");

  // Declined: the request is cancelled, as for a proxy.
  CefRefPtr<Client> declining = new Client();
  create(get(server.url("/auth")), declining, new_context());
  ASSERT_TRUE(declining->wait());
  EXPECT_EQ(declining->status, UR_CANCELED);
}

class Proxy : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!proxy_run()) {
      GTEST_SKIP() << "runs in its own process with http_proxy set";
    }
  }
  LocalHttpServer server;
};

TEST_F(Proxy, ContinuedCredentialsPassTheProxy) {
  expect_answered_challenge(server.url("/hello"), "hello world", true, proxy.port(), "Tinyproxy");
}

TEST_F(Proxy, DeclinedOrCancelledCredentialsCancelTheRequest) {
  for (AuthAnswer answer : {AuthAnswer::Decline, AuthAnswer::CancelCallback}) {
    CefRefPtr<Client> client = new Client();
    client->auth_answer = answer;
    create(get(server.url("/hello")), client, new_context());
    ASSERT_TRUE(client->wait());
    EXPECT_EQ(client->status, UR_CANCELED);
    EXPECT_EQ(client->error, ERR_ABORTED);
    EXPECT_EQ(client->body, "");
    EXPECT_EQ(client->auth_calls.size(), 1u);
    EXPECT_EQ(client->completions, 1);
  }
}

TEST_F(Proxy, RefusedCredentialsEndWithTheProxysAnswer) {
  CefRefPtr<Client> client = new Client();
  client->auth_answer = AuthAnswer::Continue;
  client->password = "wrong";
  create(get(server.url("/hello")), client, new_context());
  ASSERT_TRUE(client->wait());
  EXPECT_EQ(client->status, UR_SUCCESS);
  ASSERT_TRUE(client->response);
  // tinyproxy answers wrong credentials with 401 and without a new challenge.
  int status = client->response->GetStatus();
  EXPECT_TRUE(status == 401 || status == 407) << status;
  EXPECT_GE(client->auth_calls.size(), 1u);
  EXPECT_LE(client->auth_calls.size(), 1u + tavrin_auth_retries);
}

}  // namespace
