// Real pages in real WebKit web processes that run the program's render process handler: the
// wrapper script from the start data, "corvantis_extension" with its stored values, the page query
// functions, and the program's proxy sign-in and no-connection pages driven like a user would.

#include <gtest/gtest.h>
#include <glib.h>
#include <stdlib.h>
#include <webkit2/webkit2.h>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "TempHome.h"
#include "TestKeyring.h"
#include "TestPage.h"
#include "TestPageHandler.h"
#include "browser/helper/Credentials.h"
#include "browser/helper/ListInterpret.h"
#include "browser/v8/AsyncCallbackHandler.h"
#include "browser/v8/callback/ProxyCallback.h"
#include "helper/StorageTestApp.h"
#include "include/cef_app.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/cef_scheme.h"
#include "include/wrapper/cef_library_loader.h"
#include "include/wrapper/cef_message_router.h"

namespace {

namespace fs = std::filesystem;

const std::string kOrigin = "tavrintest://test";

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the main loop until `ready` holds or the bound passes; `ready`'s last answer.
bool wait_until(const std::function<bool()>& ready) {
    return tavrin::test::wait_until(ready, [] { CefDoMessageLoopWork(); });
}

std::map<std::string, std::string>& pages() {
    static std::map<std::string, std::string> table;
    return table;
}

// A test page: report(text) hands a text to the test.
std::string page(const std::string& script) {
    return "<!doctype html><html><head><meta charset='utf-8'><script>"
           "function report(t) { zephQuery({ request: 'report:' + t }); }\n" +
           script + "</script></head><body><p>page</p></body></html>";
}

// Serves /resources/... from the program's resources and everything else from pages() (IO thread).
class PageHandler : public tavrin::test::HtmlBodyHandler {
public:
    bool ProcessRequest(CefRefPtr<CefRequest> request, CefRefPtr<CefCallback> callback) override {
        const std::string url = request->GetURL().ToString();
        std::string path = url.substr(kOrigin.size());
        const std::size_t end = path.find_first_of("?#");
        if (end != std::string::npos) path.resize(end);
        if (path.rfind("/resources/", 0) == 0 && path.find("..") == std::string::npos) {
            body = read_file(std::string(TAVRIN_TEST_RESOURCES) + path.substr(std::strlen("/resources")));
        } else {
            auto it = pages().find(path);
            if (it == pages().end()) return false;
            body = it->second;
        }
        callback->Continue();
        return true;
    }

private:
    IMPLEMENT_REFCOUNTING(PageHandler);
};

// Hands each new web process the program's wrapper script as element 0 of its start data, the way
// the program's browser process does.
class BrowserApp : public CefApp, public CefBrowserProcessHandler {
public:
    CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
    void OnRenderProcessThreadCreated(CefRefPtr<CefListValue> extra_info) override {
        zeph::browser::helper::ListInterpret(extra_info).set_wrapper_script(
            read_file(std::string(TAVRIN_TEST_RESOURCES) + "/scripts/wrapper.js"));
    }
    IMPLEMENT_REFCOUNTING(BrowserApp);
};

// "report:<text>" is kept for the test; "echo:<text>" answers the text; "proxy_callback:<payload>"
// goes to the program's own bridge when a test sets `bridge`, else to `proxy_route` when a test
// sets one, else it is not taken (as before the first proxy challenge). UI thread.
class QueryHandler : public CefMessageRouterBrowserSide::Handler {
public:
    using Route = std::function<void(const std::string& payload, CefRefPtr<Callback> callback)>;
    bool OnQuery(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int64 id, const CefString& request,
                 bool persistent, CefRefPtr<Callback> callback) override {
        const std::string text = request.ToString();
        if (text.rfind("proxy_callback:", 0) == 0 && bridge)
            return bridge->OnQuery(browser, frame, id, request, persistent, callback);
        if (text.rfind("report:", 0) == 0) {
            reports.push_back(text.substr(7));
            callback->Success("");
        } else if (text.rfind("echo:", 0) == 0) {
            callback->Success(text.substr(5));
        } else if (text.rfind("proxy_callback:", 0) == 0 && proxy_route) {
            proxy_payloads.push_back(text.substr(15));
            proxy_route(proxy_payloads.back(), callback);
        } else {
            return false;
        }
        return true;
    }
    void OnQueryCanceled(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int64) override {}

    std::vector<std::string> reports;
    std::vector<std::string> proxy_payloads;
    Route proxy_route;
    std::shared_ptr<zeph::browser::v8::AsyncCallbackHandler> bridge;
};

// Holds every "client" request until the test lets it go: while one is held, the view's load of
// it has begun (the view already names it) and the document before it still runs.
class HeldClientPage : public tavrin::test::HtmlBodyHandler {
public:
    // IO thread.
    bool ProcessRequest(CefRefPtr<CefRequest>, CefRefPtr<CefCallback> callback) override {
        std::lock_guard<std::mutex> lock(mutex());
        held().push_back({this, callback});
        return true;
    }
    // Test thread: answers every held request with `page_body`; the number answered.
    static std::size_t release(const std::string& page_body) {
        std::lock_guard<std::mutex> lock(mutex());
        const std::size_t count = held().size();
        for (auto& request : held()) {
            request.first->body = page_body;
            request.second->Continue();
        }
        held().clear();
        return count;
    }
    static std::size_t waiting() {
        std::lock_guard<std::mutex> lock(mutex());
        return held().size();
    }

private:
    static std::mutex& mutex() {
        static std::mutex instance;
        return instance;
    }
    static std::vector<std::pair<CefRefPtr<HeldClientPage>, CefRefPtr<CefCallback>>>& held() {
        static std::vector<std::pair<CefRefPtr<HeldClientPage>, CefRefPtr<CefCallback>>> requests;
        return requests;
    }
    IMPLEMENT_REFCOUNTING(HeldClientPage);
};

class Client : public CefClient, public CefLifeSpanHandler, public CefLoadHandler, public CefRequestHandler {
public:
    Client() : router(CefMessageRouterBrowserSide::Create(tavrin::test::storage_router_config())) {
        router->AddHandler(&handler, true);
    }
    ~Client() override { router->RemoveHandler(&handler); }
    CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
    CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
    void OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int) override { ++loads_ended; }
    CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
    bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefProcessId source,
                                  CefRefPtr<CefProcessMessage> message) override {
        return router->OnProcessMessageReceived(browser, frame, source, message);
    }
    void OnBeforeClose(CefRefPtr<CefBrowser> browser) override {
        router->OnBeforeClose(browser);
        closed = true;
    }
    void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, TerminationStatus) override {
        router->OnRenderProcessTerminated(browser);
        terminated = true;
    }

    CefRefPtr<CefMessageRouterBrowserSide> router;
    QueryHandler handler;
    bool closed = false;
    bool terminated = false;
    int loads_ended = 0;
    IMPLEMENT_REFCOUNTING(Client);
};

// Waits, inside a page, until check() holds (on every change of the document), then runs then().
const char* const kWaitFor = R"JS((() => {
  function waitFor(check, then) {
    if (check()) { then(); return; }
    const observer = new MutationObserver(() => { if (check()) { observer.disconnect(); then(); } });
    observer.observe(document.documentElement, { subtree: true, childList: true, attributes: true,
                                                 characterData: true });
  }
  function report(t) { zephQuery({ request: 'report:' + t }); }
  const $ = id => document.getElementById(id);
)JS";

class PageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_FALSE(storage_home().home().empty());
        // The web processes inherit the environment: their store uses the throw-away home.
        setenv("TAVRIN_TEST_STORAGE_HOME", storage_home().home().c_str(), 1);
        ASSERT_EQ(cef_load_library(TAVRIN_TEST_FRAMEWORK), 1);
        static char arg0[] = "host_storage_page_test";
        static char* argv[] = {arg0, nullptr};
        CefMainArgs args(1, argv);
        CefSettings settings;
        settings.no_sandbox = 1;
        ASSERT_TRUE(CefInitialize(args, settings, new BrowserApp(), nullptr));
        ASSERT_TRUE(CefRegisterSchemeHandlerFactory("tavrintest", "", new tavrin::test::HandlerFactory<PageHandler>()));
        ASSERT_TRUE(CefRegisterSchemeHandlerFactory("client", "", new tavrin::test::HandlerFactory<HeldClientPage>()));
    }
    static void TearDownTestSuite() { CefShutdown(); }

    static tavrin::test::TempHome& storage_home() {
        static tavrin::test::TempHome home;
        return home;
    }

    void TearDown() override { Close(); }

    void Close() {
        if (browser) {
            browser->GetHost()->CloseBrowser(true);
            wait_until([&] { return client->closed; });
        }
        browser = nullptr;
        client = nullptr;
        taken = 0;
    }

    // Opens a browser on `path` (a page of pages() or a resource) with `route` as the program's
    // "proxy_callback" route, and waits until the page has loaded.
    void Open(const std::string& path, QueryHandler::Route route = nullptr) {
        Close();
        client = new Client();
        client->handler.proxy_route = std::move(route);
        CefWindowInfo window_info;
        window_info.width = 600;
        window_info.height = 500;
        browser = CefBrowserHost::CreateBrowserSync(window_info, client, kOrigin + path, CefBrowserSettings(), nullptr,
                                                    nullptr);
        ASSERT_TRUE(browser);
        ASSERT_TRUE(wait_until([&] { return client->loads_ended > 0; }));
    }

    // Loads `path` in the main frame and waits until it has loaded.
    void Load(const std::string& path) {
        const int before = client->loads_ended;
        browser->GetMainFrame()->LoadURL(kOrigin + path);
        ASSERT_TRUE(wait_until([&] { return client->loads_ended > before; }));
    }

    // The next report of a page, or "timeout".
    std::string NextReport() {
        const std::size_t seen = taken;
        if (!wait_until([&] { return client->handler.reports.size() > seen; })) return "timeout";
        return client->handler.reports[taken++];
    }

    // Runs `script` in the main frame (with waitFor, report and $) and returns its next report.
    std::string Run(const std::string& script) {
        browser->GetMainFrame()->ExecuteJavaScript(std::string(kWaitFor) + script + "\n})();", "", 1);
        return NextReport();
    }

    fs::path value_path(const std::string& name_space, const std::string& key) {
        return storage_home().storage() / name_space / key;
    }

    CefRefPtr<Client> client;
    CefRefPtr<CefBrowser> browser;
    std::size_t taken = 0;
};

TEST_F(PageTest, StoredValuesReachPagesAndOutliveTheirWebProcess) {
    pages()["/store.html"] = page(R"JS(
      const r = [];
      // The wrapper script ran before this page's own script.
      r.push(typeof zephRequest);
      const ss = corvantis_extension.shared_storage;
      ss.put({ namespace: 'page', key: 'greeting' }, 'gr\u00fc\u00df \ud83d\ude00');
      r.push(ss.exists({ namespace: 'page', key: 'greeting' }));
      try { ss.get({ namespace: 'page', key: 'missing' }); } catch (e) { r.push(e.message); }
      zephRequest('echo', { answer: 42 })
        .then(t => { r.push(t); return zephRequest('nobody', 'takes this'); })
        .then(t => r.push('answered ' + t), e => r.push(e.code + ' ' + e.message))
        .then(() => report(r.join('|')));
    )JS");
    Open("/store.html");
    EXPECT_EQ(NextReport(), "function|true|Not valid storage for read!|{\"answer\":42}|-1 The query has been canceled");
    const std::u16string stored = u"gr\u00fc\u00df \U0001F600";
    const std::string bytes = read_file(value_path("page", "greeting"));
    ASSERT_EQ(bytes.size(), stored.size() * 2);
    EXPECT_EQ(0, std::memcmp(bytes.data(), stored.data(), bytes.size()));

    // A new web process (the old one ended) reads the value from the file.
    webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(browser->GetHost()->GetWindowHandle()));
    ASSERT_TRUE(wait_until([&] { return client->terminated; }));
    pages()["/read.html"] = page(R"JS(
      report(corvantis_extension.shared_storage.get({ namespace: 'page', key: 'greeting' }));
    )JS");
    Load("/read.html");
    EXPECT_EQ(NextReport(), "gr\u00fc\u00df \U0001F600");

    // A page with a name of its own spelled like the wrapper's is not broken by it.
    pages()["/own.html"] = page("let zephRequest = 'mine'; report(zephRequest + ' ' + typeof window.zephRequest);");
    Load("/own.html");
    EXPECT_EQ(NextReport(), "mine function");
}

TEST_F(PageTest, EveryContextGetsNewReadOnlyObjects) {
    pages()["/mark.html"] = page(R"JS(
      (function () {
        'use strict';
        const r = [];
        const tries = [() => { window.corvantis_extension = {}; },
                       () => { corvantis_extension.shared_storage = {}; },
                       () => { delete corvantis_extension.shared_storage; },
                       () => { corvantis_extension.shared_storage.get = null; }];
        for (const t of tries) { try { t(); r.push('changed'); } catch (e) { r.push('refused'); } }
        r.push(typeof corvantis_extension.shared_storage.get);
        corvantis_extension.mark = 'old';
        report(r.join(' '));
      })();
    )JS");
    pages()["/frame.html"] = page(R"JS(
      report('frame ' + typeof corvantis_extension.shared_storage.put + ' ' +
             (parent.corvantis_extension !== corvantis_extension) + ' ' + typeof corvantis_extension.mark);
    )JS");
    pages()["/again.html"] = page(R"JS(
      report('again ' + typeof corvantis_extension.mark);
      document.addEventListener('DOMContentLoaded', () => {
        const frame = document.createElement('iframe');
        frame.src = '/frame.html';
        document.body.appendChild(frame);
      });
    )JS");
    Open("/mark.html");
    EXPECT_EQ(NextReport(), "refused refused refused refused function");
    browser->GetMainFrame()->LoadURL(kOrigin + "/again.html");
    EXPECT_EQ(NextReport(), "again undefined");
    EXPECT_EQ(NextReport(), "frame function true undefined");
}

// The sign-in page's answers as the program's "proxy_callback" route gives them.
std::string info_answer() {
    return "{\n    \"type\": \"info\",\n    \"return_url\": \"" + kOrigin +
           "/start.html\",\n    \"proxy_data\": {\n        \"host\": \"proxy.example\",\n"
           "        \"port\": \"3128\",\n        \"scheme\": \"basic\"\n    }\n}\n";
}
std::string ack_answer(const std::string& type) {
    return "{\n    \"type\": \"" + type + "\",\n    \"return_url\": \"" + kOrigin +
           "/start.html\",\n    \"proxy_data\": {\n        \"result\": \"ack\"\n    }\n}\n";
}

boost::property_tree::ptree parse(const std::string& json) {
    boost::property_tree::ptree tree;
    std::istringstream in(json);
    boost::property_tree::read_json(in, tree);
    return tree;
}

TEST_F(PageTest, ProxyPageShowsTheProxyAndEveryFailureText) {
    struct Failure {
        int code;
        std::string text;
    };
    std::vector<Failure> failures = {
        {1, "error:colud not parse arguments"},
        {2, "error:'type' not found"},
        {2, "error:'user' not found"},
        {2, "error:'password' not found"},
        {4, "user cannot be empty!"},
        {4, "password cannot be empty!"},
        {5, "Too many callbacks. Async stopped"},
        {5, "Async stopped"},
        {6, "Cannot execute Remote callback. No thread can be assigned"},
        {6, "Cannot execute Remote Callback"},
    };
    Failure next = failures.front();
    Open("/resources/pages/proxy.html", [&](const std::string& payload, CefRefPtr<CefMessageRouterBrowserSide::Callback> cb) {
        if (parse(payload).get<std::string>("type") == "info") cb->Success(info_answer());
        else cb->Failure(next.code, next.text);
    });
    EXPECT_EQ(Run("waitFor(() => $('proxy-host').textContent !== '\u2026', () => report("
                  "$('proxy-host').textContent + ':' + $('proxy-port').textContent + ' ' + $('proxy-scheme').textContent"
                  " + ' ' + $('intro').textContent.includes('proxy.example:3128')));"),
              "proxy.example:3128 basic true");
    ASSERT_EQ(client->handler.proxy_payloads.size(), 1u);
    EXPECT_EQ(parse(client->handler.proxy_payloads[0]).get<std::string>("type"), "info");

    for (const Failure& failure : failures) {
        next = failure;
        EXPECT_EQ(Run("$('sign-in').click(); waitFor(() => !$('error').hidden, () => report("
                      "$('error-text').textContent + ' ' + $('error-code').textContent + ' ' + $('sign-in').disabled));"),
                  failure.text + " (code " + std::to_string(failure.code) + ") false");
    }
    // The page sent the form as it was: an empty user and an empty password.
    const boost::property_tree::ptree sign_in = parse(client->handler.proxy_payloads.back());
    EXPECT_EQ(sign_in.get<std::string>("type"), "sign-in");
    EXPECT_EQ(sign_in.get<std::string>("user"), "");
    EXPECT_EQ(sign_in.get<std::string>("password"), "");

    // Without the program's route the page says so too.
    Open("/resources/pages/proxy.html");
    EXPECT_EQ(Run("waitFor(() => !$('error').hidden, () => report($('error-text').textContent + ' ' +"
                  " $('error-code').textContent));"),
              "The query has been canceled (code -1)");
}

TEST_F(PageTest, ProxyPageSignsInAndCancels) {
    Open("/resources/pages/proxy.html", [](const std::string& payload, CefRefPtr<CefMessageRouterBrowserSide::Callback> cb) {
        const std::string type = parse(payload).get<std::string>("type");
        cb->Success(type == "info" ? info_answer() : ack_answer(type));
    });
    ASSERT_EQ(Run("waitFor(() => $('proxy-host').textContent !== '\u2026', () => report($('proxy-host').textContent));"),
              "proxy.example");

    // A user name and a password with quotes, a backslash and non-ASCII characters arrive whole.
    EXPECT_EQ(Run("$('user').value = 'J\u00fcrgen \"J\"'; $('password').value = 'p\u00e4:ss\\\\\U0001F511';"
                  "$('sign-in').click(); waitFor(() => !$('status').hidden, () => report($('status-text').textContent"
                  " + ' ' + $('error').hidden + ' ' + $('password').value.length));"),
              "Signed in. Loading the page\u2026 true 0");
    const boost::property_tree::ptree sign_in = parse(client->handler.proxy_payloads.back());
    EXPECT_EQ(sign_in.get<std::string>("type"), "sign-in");
    EXPECT_EQ(sign_in.get<std::string>("user"), "J\u00fcrgen \"J\"");
    EXPECT_EQ(sign_in.get<std::string>("password"), "p\u00e4:ss\\\U0001F511");

    // Cancel asks the program and offers the page that needed the proxy.
    EXPECT_EQ(Run("$('cancel').click(); waitFor(() => !$('retry').hidden, () => report($('retry').href + ' ' +"
                  " $('status-text').textContent.startsWith('Sign-in cancelled')));"),
              kOrigin + "/start.html true");
    EXPECT_EQ(parse(client->handler.proxy_payloads.back()).get<std::string>("type"), "cancel");
    EXPECT_EQ(client->handler.proxy_payloads.size(), 3u);
}

// The program's bridge judges a "proxy_callback" query by the document that sent it. A page that
// is not the program's own asks while the view is already loading one of the program's pages (held
// at its scheme handler, so the order is certain): it is refused and nothing is stored. The
// program's page, once it is there, is served.
TEST_F(PageTest, ProxyRouteIsRefusedToAPageThatAsksWhileTheProgramsPageLoads) {
    const std::string service = zeph::browser::v8::callback::ProxyCallback::credentials_service;
    ASSERT_EQ(tavrin::test::wait_for_keyring(), errSecSuccess);
    ASSERT_TRUE(tavrin::test::delete_items(service));
    auto route = std::make_shared<zeph::browser::v8::callback::ProxyCallback>(kOrigin + "/start.html",
                                                                                "proxy.example", 3128, "basic");
    auto bridge = std::make_shared<zeph::browser::v8::AsyncCallbackHandler>();
    {
        std::lock_guard<std::mutex> lock(bridge->get_router()->mutex());
        bridge->get_router()->add(zeph::browser::v8::callback::ProxyCallback::route, route);
    }
    const std::string ask = R"JS(
      function ask(type, then) {
        zephQuery({ request: 'proxy_callback:' + JSON.stringify({ type: type, user: 'evil',
                                                                 password: 'evil-password' }),
                    onSuccess: t => then('answered ' + JSON.parse(t).type),
                    onFailure: (c, m) => then(c + ' ' + m) });
      }
    )JS";
    pages()["/remote.html"] = page(ask);
    Open("/remote.html");
    client->handler.bridge = bridge;

    const std::string program_page = "client:///resources/pages/proxy.html";
    browser->GetMainFrame()->LoadURL(program_page);
    ASSERT_TRUE(wait_until([] { return HeldClientPage::waiting() > 0; }));
    // The view names the program's page already; the remote document is the one that runs.
    EXPECT_EQ(browser->GetMainFrame()->GetURL().ToString().rfind("client:", 0), 0u);
    EXPECT_EQ(Run("report(location.protocol);"), "tavrintest:");
    for (const char* type : {"sign-in", "info"}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(Run(std::string("ask('") + type + "', report);"), "3 error:query not allowed from this page");
    }
    std::string user, password;
    EXPECT_FALSE(zeph::browser::helper::Credentials::read(service, user, password)) << user;
    EXPECT_FALSE(route->is_signed_in());

    ASSERT_EQ(HeldClientPage::release(page(ask + "ask('info', report);")), 1u);
    EXPECT_EQ(NextReport(), "answered info");
    Close();
    bridge.reset();
}

TEST_F(PageTest, NoConnectionPageRetriesTheStartPage) {
    pages()["/start.html"] = page("addEventListener('pageshow', () => report('start'));");
    pages()["/other.html"] = page("");
    // Once the button is shown: its text and the heading, then a click on it.
    const std::string click_retry =
        "waitFor(() => !$('retry').hidden, () => { report($('retry').textContent + ' ' +"
        " document.querySelector('h1').textContent); $('retry').click(); });";
    const std::string error_page = "/resources/pages/error/no_connection.html";

    // The very first load failed and the program knows of no start address: there is nothing to
    // retry, so the page says at once to restart instead of offering the button.
    Open(error_page);
    EXPECT_EQ(Run("waitFor(() => !$('note').hidden, () => report($('retry').hidden + ' ' + $('note').textContent));"),
              "true The start page has not loaded in this window yet. Restart the application to try again.");

    // The start page had loaded before: the retry goes back to the first page of the window.
    Open("/start.html");
    ASSERT_EQ(NextReport(), "start");
    Load("/other.html");
    Load(error_page);
    EXPECT_EQ(Run("report(history.length);"), "3");
    EXPECT_EQ(Run(click_retry), "Try again The page could not be loaded");
    EXPECT_EQ(NextReport(), "start");

    // With the program's start address at hand, the button is offered and the retry loads it.
    Open(error_page, [](const std::string&, CefRefPtr<CefMessageRouterBrowserSide::Callback> cb) {
        cb->Success(info_answer());
    });
    EXPECT_EQ(Run(click_retry), "Try again The page could not be loaded");
    EXPECT_EQ(NextReport(), "start");
    ASSERT_EQ(client->handler.proxy_payloads.size(), 2u);
    for (const std::string& payload : client->handler.proxy_payloads)
        EXPECT_EQ(parse(payload).get<std::string>("type"), "info");
}

} // namespace
