// The real program behind a real tinyproxy that asks for basic authentication, with the private
// keyring of scripts/with-display.sh, driven through the client library. A test script appended
// to the program's page script reports each page to this host application and clicks the sign-in
// page's buttons as the host's answers say.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <glib.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include <boost/filesystem.hpp>
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "LocalHttpServer.h"
#include "TestKeyring.h"
#include "Tinyproxy.h"
#include "browser/helper/Credentials.h"
#include "tavrin/client_capi.h"

namespace {

namespace fs = boost::filesystem;
using boost::property_tree::ptree;
using zeph::browser::helper::Credentials;

const std::string kService = "Corvantis / Proxy Credentials";
const std::string kSignInPage = "client:///resources/pages/proxy.html";
// Every wait ends after this long (the machine may be loaded).
constexpr std::chrono::seconds kWait{120};

// What the pages reported, and the instructions that answer them. The remote callback runs on
// the thread of transaction_wait_for_end; the test's thread reads the reports and answers.
struct Pages {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> reports;
    std::deque<std::string> instructions;
    int errors = 0;
    // Set while a program ends: reports are answered "wait" at once.
    bool closing = false;
};
Pages pages;

int on_remote_call(remote_callback_reply_t* reply, const char* function_name, const char* argument) {
    if (std::strcmp(function_name, "report") != 0)
        return REMOTE_CALLBACK_NOT_FOUND;
    std::string instruction = "{\"do\":\"wait\"}";
    {
        std::unique_lock<std::mutex> lock(pages.mutex);
        pages.reports.emplace_back(argument);
        pages.changed.notify_all();
        if (pages.changed.wait_for(lock, kWait, [] { return !pages.instructions.empty() || pages.closing; }) &&
            !pages.instructions.empty()) {
            instruction = pages.instructions.front();
            pages.instructions.pop_front();
        }
    }
    reply->data = strdup(instruction.c_str());
    reply->length = instruction.size();
    reply->release = free;
    reply->code = 0;
    return REMOTE_CALLBACK_MESSAGE;
}

int on_error(int, const char*) {
    std::lock_guard<std::mutex> lock(pages.mutex);
    ++pages.errors;
    return ERROR_HANDLER_ACK;
}

// The next page report (an empty tree when none came in time).
ptree next_report() {
    std::string text;
    {
        std::unique_lock<std::mutex> lock(pages.mutex);
        if (!pages.changed.wait_for(lock, kWait, [] { return !pages.reports.empty(); }))
            return ptree();
        text = pages.reports.front();
        pages.reports.pop_front();
    }
    ptree tree;
    std::istringstream in(text);
    boost::property_tree::read_json(in, tree);
    return tree;
}

// Answers the report that the page waits on.
void instruct(const std::string& instruction) {
    std::lock_guard<std::mutex> lock(pages.mutex);
    pages.instructions.push_back(instruction);
    pages.changed.notify_all();
}

std::string sign_in(const std::string& user, const std::string& password, bool report) {
    return "{\"do\":\"sign-in\",\"user\":\"" + user + "\",\"password\":\"" + password +
           "\",\"report\":" + (report ? "true" : "false") + "}";
}

// Signs in on the sign-in page with the proxy's login: the item is stored and the main frame goes
// back to `start`, which now loads through the proxy.
void sign_in_and_expect(const std::string& start) {
    instruct(sign_in("user", "password", false));
    ptree page = next_report();
    EXPECT_EQ(page.get<std::string>("url", ""), start);
    EXPECT_EQ(page.get<std::string>("body", ""), "hello world");
    std::string user, password;
    ASSERT_TRUE(Credentials::read(kService, user, password));
    EXPECT_EQ(user, "user");
    EXPECT_EQ(password, "password");
}

// The program run by the client library up to its transaction, ended by leaving the link.
class Program {
public:
    Program(const std::string& url, const std::string& cache) {
        tavrin_init(&handle, TAVRIN_PROGRAM);
        connection_init(&connection);
        std::strcpy(connection.address, "127.0.0.1");
        if (tavrin_start(&handle, &connection) != TAVRIN_START_OK ||
            connection_connect(&connection) != CONNECTION_CONNECT_OK)
            return;
        settings_t settings{};
        std::strncpy(settings.url, url.c_str(), sizeof(settings.url) - 1);
        std::strncpy(settings.cache_path, cache.c_str(), sizeof(settings.cache_path) - 1);
        settings.width = 800;
        settings.height = 600;
        if (settings_send_to_browser(&connection, &settings) != SETTINGS_ACK)
            return;
        transaction_init(&transaction);
        transaction.remote_callback = on_remote_call;
        transaction.error_callback = on_error;
        if (transaction_start(&connection, &transaction) != TRANSACTION_START_OK)
            return;
        session = std::async(std::launch::async, [this] { return transaction_wait_for_end(&transaction); });
        running = true;
    }
    ~Program() {
        if (running) {
            {
                std::lock_guard<std::mutex> lock(pages.mutex);
                pages.closing = true;
            }
            pages.changed.notify_all();
            // Leaving the link ends the program; it then closes its end and the session returns.
            connection_disconnect(&connection);
            if (session.wait_for(kWait) != std::future_status::ready) {
                ADD_FAILURE() << "the session did not end after the client left";
                tavrin_terminate(&handle);
                session.wait();
            }
            auto ended = std::async(std::launch::async, [this] { tavrin_wait(&handle); });
            if (ended.wait_for(kWait) != std::future_status::ready) {
                ADD_FAILURE() << "the program did not end after the client left";
                tavrin_terminate(&handle);
            }
            ended.wait();
            std::lock_guard<std::mutex> lock(pages.mutex);
            pages.closing = false;
            pages.reports.clear();
            pages.instructions.clear();
        }
        transaction_destroy(&transaction);
        connection_destroy(&connection);
        tavrin_destroy(&handle);
    }

    /// Calls the program's "http_request"; the reply's code, or -1 without a reply.
    int download(const std::string& url, std::string& text) {
        local_callback_request_t request;
        local_callback_response_t response;
        local_callback_init(&request, &response);
        std::strcpy(request.function_name, "http_request");
        const std::string argument = "GET|" + url;
        request.argument = argument.c_str();
        int code = -1;
        if (local_callback(&connection, &request, &response) == LOCAL_CALLBACK_OK) {
            code = response.code;
            text.assign(response.data ? response.data : "", response.length);
        }
        local_callback_destroy(&request, &response);
        return code;
    }

    bool running = false;

private:
    tavrin_handle_t handle = nullptr;
    connection_t connection{};
    transaction_t transaction{};
    std::future<int> session;
};

// strict_proxy.py: a proxy that answers a refused login with 407 (tinyproxy answers it with 401,
// which is a server's challenge and declined).
class StrictProxy {
public:
    bool start() {
        const gchar* argv[] = {"python3", TAVRIN_STRICT_PROXY, nullptr};
        gint out = -1;
        if (!g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv), nullptr,
                                      static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                                      nullptr, nullptr, &pid_, nullptr, &out, nullptr, nullptr))
            return false;
        // The first line is the port; the read ends at the line or when the script fails.
        std::string line;
        char c;
        while (read(out, &c, 1) == 1 && c != '\n')
            line += c;
        close(out);
        port_ = std::atoi(line.c_str());
        return port_ > 0;
    }
    ~StrictProxy() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    int port() const { return port_; }

private:
    GPid pid_ = 0;
    int port_ = 0;
};

class ProxySignIn : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(tavrin::test::wait_for_keyring(), errSecSuccess);
        ASSERT_TRUE(tavrin::test::delete_items(kService));
        ASSERT_TRUE(proxy.start());
        setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.port())).c_str(), 1);
        unsetenv("no_proxy");
        unsetenv("NO_PROXY");

        // The program reads its pages and page script below its working directory: the real pages,
        // and the real page script followed by the test driver.
        work = fs::temp_directory_path() / fs::unique_path("tavrin-proxy-%%%%-%%%%");
        fs::create_directories(work / "resources" / "scripts");
        fs::create_directories(work / "cache");
        fs::create_directory_symlink(fs::path(TAVRIN_SOURCE_DIR) / "resources" / "pages", work / "resources" / "pages");
        std::ofstream script((work / "resources" / "scripts" / "wrapper.js").string(), std::ios::binary);
        script << std::ifstream(std::string(TAVRIN_SOURCE_DIR) + "/resources/scripts/wrapper.js").rdbuf()
               << std::ifstream(TAVRIN_DRIVER_SCRIPT).rdbuf();
        script.close();
        ASSERT_EQ(chdir(work.c_str()), 0);
    }
    void TearDown() override {
        proxy.stop();
        boost::system::error_code ignored;
        fs::remove_all(work, ignored);
    }

    tavrin::test::LocalHttpServer server;
    tavrin::test::Tinyproxy proxy;
    fs::path work;
};

TEST_F(ProxySignIn, SignInPageStoresTheCredentialsThatLaterChallengesUse) {
    const std::string start = server.url("/hello");
    const std::string cache = (work / "cache").string();
    {
        Program program(start, cache);
        ASSERT_TRUE(program.running);

        // The first challenge finds no item: the sign-in page, showing the proxy of its "info".
        ptree page = next_report();
        ASSERT_EQ(page.get<std::string>("url", ""), kSignInPage);
        EXPECT_EQ(page.get<std::string>("host", ""), "127.0.0.1");
        EXPECT_EQ(page.get<std::string>("port", ""), std::to_string(proxy.port()));
        EXPECT_EQ(page.get<std::string>("scheme", ""), "basic");
        EXPECT_EQ(page.get<std::string>("error", ""), "");

        struct Refusal {
            std::string user, password, error;
        };
        for (const Refusal& r : {Refusal{"", "", "user cannot be empty!"}, Refusal{"", "secret", "user cannot be empty!"},
                                 Refusal{"user", "", "password cannot be empty!"}}) {
            SCOPED_TRACE(r.error);
            instruct(sign_in(r.user, r.password, true));
            page = next_report();
            EXPECT_EQ(page.get<std::string>("url", ""), kSignInPage);
            EXPECT_EQ(page.get<std::string>("error", ""), r.error);
            EXPECT_EQ(page.get<std::string>("error_code", ""), "(code 4)");
        }
        std::string user, password;
        EXPECT_FALSE(Credentials::read(kService, user, password));

        // Cancel stores nothing and stays on the page.
        instruct("{\"do\":\"cancel\"}");
        page = next_report();
        EXPECT_EQ(page.get<std::string>("url", ""), kSignInPage);
        EXPECT_NE(page.get<std::string>("status", ""), "");
        EXPECT_FALSE(Credentials::read(kService, user, password));

        // Good ones are stored and the main frame goes back to the start page, which the proxy's
        // next challenge now lets through with the stored item.
        sign_in_and_expect(start);

        // A page that is not the program's own reaches no part of the sign-in.
        for (const char* request :
             {"proxy_callback:{\\\"type\\\":\\\"info\\\"}",
              "proxy_callback:{\\\"type\\\":\\\"sign-in\\\",\\\"user\\\":\\\"evil\\\",\\\"password\\\":\\\"evil\\\"}"}) {
            SCOPED_TRACE(request);
            instruct(std::string("{\"do\":\"query\",\"request\":\"") + request + "\"}");
            page = next_report();
            EXPECT_EQ(page.get<std::string>("url", ""), start);
            EXPECT_EQ(page.get<std::string>("query.success", ""), "false");
            EXPECT_EQ(page.get<std::string>("query.code", ""), "3");
            EXPECT_EQ(page.get<std::string>("query.text", ""), "error:query not allowed from this page");
        }
        instruct("{\"do\":\"wait\"}");
        ASSERT_TRUE(Credentials::read(kService, user, password));
        EXPECT_EQ(user, "user");

        // A download through the same proxy uses the stored item.
        std::string answer;
        EXPECT_EQ(program.download(server.url("/hello"), answer), 1) << answer;
        EXPECT_EQ(answer.rfind("200|", 0), 0u) << answer;
    }
    {
        // The next start: the stored item answers the first challenge; no sign-in page.
        Program program(start, cache);
        ASSERT_TRUE(program.running);
        ptree page = next_report();
        EXPECT_EQ(page.get<std::string>("url", ""), start);
        EXPECT_EQ(page.get<std::string>("body", ""), "hello world");
        instruct("{\"do\":\"wait\"}");
    }
    std::lock_guard<std::mutex> lock(pages.mutex);
    EXPECT_EQ(pages.errors, 0);
}

TEST_F(ProxySignIn, StoredItemThatTheProxyRefusesLeadsToTheSignInPage) {
    StrictProxy strict;
    ASSERT_TRUE(strict.start());
    setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(strict.port())).c_str(), 1);
    ASSERT_TRUE(Credentials::write(kService, "stale", "outdated"));
    const std::string start = server.url("/hello");
    Program program(start, (work / "cache").string());
    ASSERT_TRUE(program.running);

    // The item is tried once; the proxy's second challenge shows the page instead of trying again.
    ptree page = next_report();
    EXPECT_EQ(page.get<std::string>("url", ""), kSignInPage);
    EXPECT_EQ(page.get<std::string>("port", ""), std::to_string(strict.port()));
    std::string user, password;
    ASSERT_TRUE(Credentials::read(kService, user, password));
    EXPECT_EQ(user, "stale");

    // A new sign-in replaces the item, and the proxy's next challenge takes the new one.
    sign_in_and_expect(start);
    instruct("{\"do\":\"wait\"}");
}

// tinyproxy answers a login it refuses with 401, a server's challenge that the program does not
// answer: the load goes on without credentials and the window shows tinyproxy's own page, both
// right after a sign-in with a wrong password and at the next start with that item stored.
TEST_F(ProxySignIn, LoginThatTinyproxyRefusesShowsTheProxysPage) {
    const std::string start = server.url("/hello");
    const std::string cache = (work / "cache").string();
    const auto expect_proxy_page = [&](const ptree& page) {
        EXPECT_EQ(page.get<std::string>("url", ""), start);
        const std::string body = page.get<std::string>("body", "");
        EXPECT_NE(body.find("Unauthorized"), std::string::npos) << body;
    };
    {
        Program program(start, cache);
        ASSERT_TRUE(program.running);
        ptree page = next_report();
        ASSERT_EQ(page.get<std::string>("url", ""), kSignInPage);
        instruct(sign_in("user", "wrong", false));
        SCOPED_TRACE("after the sign-in");
        expect_proxy_page(next_report());
        instruct("{\"do\":\"wait\"}");
    }
    std::string user, password;
    ASSERT_TRUE(Credentials::read(kService, user, password));
    EXPECT_EQ(password, "wrong");
    {
        Program program(start, cache);
        ASSERT_TRUE(program.running);
        SCOPED_TRACE("at the next start");
        expect_proxy_page(next_report());
        instruct("{\"do\":\"wait\"}");
    }
}

} // namespace
