// The "http_request" function against a local HTTP server, with the engine's URL requests running;
// in a second run (TAVRIN_DOWNLOAD_PROXY_RUN) through tinyproxy with basic authentication, whose
// credentials come from the private keyring.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/filesystem.hpp>

#include "include/wrapper/cef_closure_task.h"
#include "LocalHttpServer.h"
#include "PollUntil.h"
#include "TestKeyring.h"
#include "Tinyproxy.h"
#include "browser/helper/Credentials.h"
#include "browser/BrowserSession.h"
#include "browser/callback/HTTPRequest.h"
#include "browser/callback/HTTPRequestClient.h"
#include "include/cef_app.h"
#include "include/wrapper/cef_library_loader.h"

namespace fs = boost::filesystem;
using zeph::browser::BrowserSession;
using zeph::browser::callback::HTTPRequest;
using zeph::browser::callback::HTTPRequestClient;
using tavrin::test::LocalHttpServer;
using tavrin::test::Tinyproxy;

namespace {

constexpr auto kLimit = std::chrono::seconds(60);

const std::string kProxyService = "Corvantis / Proxy Credentials";

bool proxy_run() { return std::getenv("TAVRIN_DOWNLOAD_PROXY_RUN") != nullptr; }

Tinyproxy proxy;

// Loads the framework from the bundle tree and starts the engine once for all tests.
class Engine : public ::testing::Environment {
public:
    void SetUp() override {
        if (proxy_run()) {
            ASSERT_TRUE(proxy.start());
            // Before the engine starts, so that the system proxy resolver sees it from the first use.
            setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.port())).c_str(), 1);
            unsetenv("no_proxy");
            unsetenv("NO_PROXY");
        } else {
            unsetenv("http_proxy");
            unsetenv("HTTP_PROXY");
        }
        unsetenv(HTTPRequest::referrer_variable);
        ASSERT_EQ(cef_load_library(TAVRIN_TEST_FRAMEWORK), 1);
        static char name[] = "host_download_test";
        static char* argv[] = {name, nullptr};
        CefSettings settings;
        ASSERT_TRUE(CefInitialize(CefMainArgs(1, argv), settings, nullptr, nullptr));
    }
    void TearDown() override {
        CefShutdown();
        proxy.stop();
    }
};

const ::testing::Environment* const engine = ::testing::AddGlobalTestEnvironment(new Engine);

struct Outcome {
    int kind = -1;
    int code = -1;
    std::string out;
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path.string(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t entries(const fs::path& dir) {
    if (!fs::is_directory(dir)) {
        return 0;
    }
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// The names in `dir`.
std::vector<std::string> names(const fs::path& dir) {
    std::vector<std::string> found;
    if (fs::is_directory(dir)) {
        for (fs::directory_iterator it(dir), end; it != end; ++it) {
            found.push_back(it->path().filename().string());
        }
    }
    return found;
}

// Holds the engine's URL-request thread until open() (or the end of the scope), as a thread
// stuck in the engine would.
class StuckRequestThread {
public:
    StuckRequestThread() {
        auto gate = opened;
        CefPostTask(TID_FILE_USER_VISIBLE, CefCreateClosureTask([gate] { gate->get_future().wait(); }));
    }
    ~StuckRequestThread() { open(); }
    void open() {
        if (!is_open) {
            is_open = true;
            opened->set_value();
        }
        // Everything queued behind the gate has run once this task has.
        std::promise<void> drained;
        CefPostTask(TID_FILE_USER_VISIBLE, CefCreateClosureTask([&drained] { drained.set_value(); }));
        drained.get_future().wait();
    }

private:
    std::shared_ptr<std::promise<void>> opened = std::make_shared<std::promise<void>>();
    bool is_open = false;
};

// Each test downloads into a cache path of its own.
class Download : public ::testing::Test {
protected:
    void SetUp() override {
        if (proxy_run() != through_proxy()) {
            GTEST_SKIP() << "runs in the other process";
        }
        cache = fs::temp_directory_path() / fs::unique_path("host-download-%%%%-%%%%");
        fs::create_directory(cache);
        session = std::make_shared<BrowserSession>();
        session->config.cache_path = cache.string();
        session->config.url = server.url("/start/here?x=1");
        function = std::make_shared<HTTPRequest>(session);
    }
    void TearDown() override {
        unsetenv(HTTPRequest::referrer_variable);
        fs::remove_all(cache);
    }

    // One call, bounded: a call that does not return fails the test instead of hanging it.
    Outcome call(const std::string& argument, std::shared_ptr<HTTPRequest> with = nullptr) {
        auto target = with ? with : function;
        auto running = std::async(std::launch::async, [target, argument] {
            Outcome outcome;
            outcome.kind = target->callback(argument, outcome.out, outcome.code);
            return outcome;
        });
        if (running.wait_for(kLimit) != std::future_status::ready) {
            ADD_FAILURE() << "no answer for " << argument.substr(0, 80);
            target->cancel();
        }
        return running.get();
    }

    fs::path dir() const { return cache / "http_request"; }
    virtual bool through_proxy() const { return false; }

    LocalHttpServer server;
    fs::path cache;
    std::shared_ptr<BrowserSession> session;
    std::shared_ptr<HTTPRequest> function;
};

TEST_F(Download, StatusOkSavesTheBodyUnderARandomFortyCharacterName) {
    const Outcome outcome = call("GET|" + server.url("/hello"));
    EXPECT_EQ(outcome.kind, 3);
    ASSERT_EQ(outcome.code, 1);
    const std::string prefix = "200|text/plain|";
    ASSERT_EQ(outcome.out.compare(0, prefix.size(), prefix), 0) << outcome.out;
    const fs::path saved(outcome.out.substr(prefix.size()));
    EXPECT_EQ(saved.parent_path(), dir());
    const std::string name = saved.filename().string();
    ASSERT_EQ(name.size(), 40u);
    for (char c : name) {
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << name;
    }
    EXPECT_EQ(read_file(saved), "hello world");
    EXPECT_EQ(entries(dir()), 1u);
    // Downloads are the user's own.
    struct stat info {};
    ASSERT_EQ(stat(saved.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A second download gets a file of its own.
    const Outcome again = call("GET|" + server.url("/hello"));
    ASSERT_EQ(again.code, 1);
    EXPECT_NE(again.out, outcome.out);
    EXPECT_EQ(entries(dir()), 2u);
}

TEST_F(Download, OtherStatusesAndEmptyBodiesAnswerWithoutAPathOrFile) {
    struct Case {
        std::string path;
        std::string out;
    };
    const Case cases[] = {
        {"/missing", "404|text/html|"},
        {"/empty", "200|text/plain|"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = call("GET|" + server.url(c.path));
        EXPECT_EQ(outcome.kind, 3) << c.path;
        EXPECT_EQ(outcome.code, 1) << c.path;
        EXPECT_EQ(outcome.out, c.out) << c.path;
    }
    EXPECT_EQ(entries(dir()), 0u);
}

TEST_F(Download, RefusedArgumentsAnswerAtOnceWithoutNetworkAccess) {
    const std::string url = server.url("/hello");
    const std::string mib(1 << 20, 'x');
    struct Case {
        std::string argument;
        int code;
    };
    const Case cases[] = {
        {"POST|" + url, 3},
        {"get|" + url, 3},
        {"G\xC3\x89T|" + url, 3},
        {mib + "|" + url, 3},
        {"GET|ftp://127.0.0.1/page", 4},
        {"GET|file:///etc/passwd", 4},
        {"GET|" + mib, 4},
        {"GET " + url, 5},
        {"|" + url, 5},
        {"GET|", 5},
        {"", 5},
        {"|", 5},
        {mib, 5},
        {"GET|" + std::string("http://127.0.0.1/\0", 18), 5},
    };
    for (const Case& c : cases) {
        const Outcome outcome = call(c.argument);
        EXPECT_EQ(outcome.kind, 3) << c.argument.substr(0, 40);
        EXPECT_EQ(outcome.code, c.code) << c.argument.substr(0, 40);
        EXPECT_EQ(outcome.out, "") << c.argument.substr(0, 40);
    }
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(fs::exists(dir()));
}

TEST_F(Download, EachOutcomeLogsItsLinesInOrder) {
    const std::string prefix = "log: LocalCallback (http_request) ";
    struct Case {
        std::string argument;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"POST|" + server.url("/hello"), {"Invalid HTTP method", "Received data are not valid"}},
        {"GET|ftp://127.0.0.1/", {"Received data are not valid"}},
        {"GET", {}},
        {"GET|" + server.url("/hello"), {"Waiting for request end", "Waiting for request end - done"}},
        {"GET|" + server.url("/short"), {"Waiting for request end", "Waiting for request end - done", "Request failed"}},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStdout();
        call(c.argument);
        const std::string output = ::testing::internal::GetCapturedStdout();
        size_t at = 0;
        size_t count = 0;
        for (size_t found = output.find(prefix); found != std::string::npos; found = output.find(prefix, found + 1)) {
            ++count;
        }
        EXPECT_EQ(count, c.lines.size()) << c.argument << "\n" << output;
        for (const std::string& line : c.lines) {
            const size_t found = output.find(prefix + line + "\n", at);
            ASSERT_NE(found, std::string::npos) << c.argument << ": " << line << "\n" << output;
            at = found + prefix.size() + line.size();
        }
    }
}

TEST_F(Download, MegabyteUrlReachesTheServerWhole) {
    const std::string query(1 << 20, 'q');
    const Outcome outcome = call("GET|" + server.url("/hello?" + query));
    EXPECT_EQ(outcome.kind, 3);
    // The server answers a path it does not know with 500.
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.out, "500|text/plain|");
    EXPECT_TRUE(server.wait_for_request("/hello?" + query + " ", kLimit));
}

TEST_F(Download, UrlKeepsEveryDelimiterAfterTheFirst) {
    const Outcome outcome = call("GET|" + server.url("/echo?a|b"));
    ASSERT_EQ(outcome.code, 1) << outcome.out;
    const auto lines = server.requests();
    ASSERT_EQ(lines.size(), 1u);
    // The URL reaches the server whole, its "|" as it is or percent-encoded.
    const std::string& line = lines[0];
    EXPECT_TRUE(line.find("/echo?a|b ") != std::string::npos || line.find("/echo?a%7Cb ") != std::string::npos)
        << line;
}

TEST_F(Download, ReferrerIsTheStartUrlsOriginOrTheChosenOne) {
    struct Case {
        std::string start_url;
        const char* variable;
        std::string header;  // empty: no Referer at all
    };
    const std::string origin = server.url("/");
    const Case cases[] = {
        {server.url("/start/here?x=1"), nullptr, "Referer: " + origin + "\r\n"},
        {"client:///resources/pages/proxy.html", nullptr, ""},
        {"", nullptr, ""},
        {"client:///x", "https://app.example.com/deep/path?q=1", "Referer: https://app.example.com/\r\n"},
        {server.url("/start"), "", ""},
    };
    for (const Case& c : cases) {
        session->config.url = c.start_url;
        if (c.variable) {
            setenv(HTTPRequest::referrer_variable, c.variable, 1);
        } else {
            unsetenv(HTTPRequest::referrer_variable);
        }
        const Outcome outcome = call("GET|" + server.url("/echo"));
        ASSERT_EQ(outcome.code, 1) << c.start_url;
        const std::string saved = outcome.out.substr(outcome.out.rfind('|') + 1);
        const std::string headers = read_file(saved);
        if (c.header.empty()) {
            EXPECT_EQ(headers.find("Referer:"), std::string::npos) << c.start_url << "\n" << headers;
        } else {
            EXPECT_NE(headers.find(c.header), std::string::npos) << c.start_url << "\n" << headers;
        }
    }
}

TEST(DownloadReferrer, OriginOfHttpStartUrlsOnly) {
    unsetenv(HTTPRequest::referrer_variable);
    struct Case {
        std::string url;
        std::string referrer;
    };
    const Case cases[] = {
        {"https://app.example.com/index.html", "https://app.example.com/"},
        {"HTTP://app.example.com:8080?x=1", "http://app.example.com:8080/"},
        {"https://user:secret@app.example.com/a#b", "https://app.example.com/"},
        {"https:///nohost", ""},
        {"ftp://app.example.com/", ""},
        {"client:///resources/pages/proxy.html", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        zeph::browser::BrowserConfig config;
        config.url = c.url;
        EXPECT_EQ(HTTPRequest::download_referrer(config), c.referrer) << c.url;
    }
}

TEST_F(Download, SavedDownloadRemovesFilesOlderThanTwentyFiveMinutes) {
    fs::create_directory(dir());
    const auto age = [&](const std::string& name, int minutes) {
        const fs::path file = dir() / name;
        std::ofstream(file.string()) << name;
        timeval now{};
        gettimeofday(&now, nullptr);
        timeval times[2] = {now, now};
        times[0].tv_sec -= minutes * 60;
        times[1].tv_sec -= minutes * 60;
        EXPECT_EQ(utimes(file.c_str(), times), 0);
        return file;
    };
    const fs::path old_file = age("old", 26);
    const fs::path young_file = age("young", 24);

    // Only a saved status-200 download cleans up.
    ASSERT_EQ(call("GET|" + server.url("/missing")).code, 1);
    EXPECT_TRUE(fs::exists(old_file));

    const Outcome outcome = call("GET|" + server.url("/hello"));
    ASSERT_EQ(outcome.code, 1);
    EXPECT_FALSE(fs::exists(old_file));
    EXPECT_TRUE(fs::exists(young_file));
    EXPECT_EQ(entries(dir()), 2u);
}

TEST_F(Download, BodyThatCannotBeSavedAnswersEight) {
    struct Case {
        std::string name;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        // The cache path itself is missing: only the download directory is ever made.
        {"missing cache path", [&] { session->config.cache_path = (cache / "gone" / "deeper").string(); }},
        // Something else has the download directory's name.
        {"file in the way",
         [&] {
             session->config.cache_path = cache.string();
             std::ofstream((cache / "http_request").string()) << "not a directory";
         }},
    };
    for (const Case& c : cases) {
        c.prepare();
        const Outcome outcome = call("GET|" + server.url("/hello"));
        EXPECT_EQ(outcome.kind, 3) << c.name;
        EXPECT_EQ(outcome.code, 8) << c.name;
        EXPECT_EQ(outcome.out, "") << c.name;
    }
    EXPECT_FALSE(fs::exists(cache / "gone"));
}

TEST_F(Download, UnreachableServerAndBrokenTransfersAnswerSeven) {
    const std::string unused = "http://127.0.0.1:" + std::to_string(LocalHttpServer::unused_port()) + "/hello";
    // /short and /huge end their bodies long before their announced lengths; /huge announces
    // more than any memory could hold.
    for (const std::string& url : {unused, server.url("/short"), server.url("/huge")}) {
        const Outcome outcome = call("GET|" + url);
        EXPECT_EQ(outcome.code, 7) << url;
        EXPECT_EQ(outcome.out, "") << url;
    }
    EXPECT_EQ(entries(dir()), 0u);
}

TEST_F(Download, ServerChallengeIsDeclinedEvenWithStoredCredentials) {
    ASSERT_EQ(tavrin::test::wait_for_keyring(), errSecSuccess);
    ASSERT_TRUE(zeph::browser::helper::Credentials::write(kProxyService, "user", "password"));
    const Outcome outcome = call("GET|" + server.url("/auth"));
    EXPECT_TRUE(tavrin::test::delete_items(kProxyService));
    EXPECT_EQ(outcome.kind, 3);
    EXPECT_EQ(outcome.code, 6);
    EXPECT_EQ(outcome.out, "");
}

TEST_F(Download, ServerThatStopsSendingFailsAfterTheIdleLimit) {
    const auto impatient = std::make_shared<HTTPRequest>(session, std::chrono::milliseconds(3000));
    const Outcome outcome = call("GET|" + server.url("/stall"), impatient);
    EXPECT_EQ(outcome.code, 7);
    EXPECT_EQ(outcome.out, "");
    // The partial body is not kept.
    EXPECT_EQ(entries(dir()), 0u);
    // The function serves the next call as usual.
    EXPECT_EQ(call("GET|" + server.url("/hello"), impatient).code, 1);
}

TEST_F(Download, CancelEndsTheRunningDownloadAndRefusesLaterCalls) {
    auto running = std::async(std::launch::async, [this] {
        Outcome outcome;
        outcome.kind = function->callback("GET|" + server.url("/stall"), outcome.out, outcome.code);
        return outcome;
    });
    ASSERT_TRUE(server.wait_for_request("/stall", kLimit));
    function->cancel();
    ASSERT_EQ(running.wait_for(kLimit), std::future_status::ready);
    const Outcome cancelled = running.get();
    EXPECT_EQ(cancelled.kind, 3);
    EXPECT_EQ(cancelled.code, 9);
    EXPECT_EQ(cancelled.out, "");
    EXPECT_EQ(entries(dir()), 0u);

    const size_t seen = server.requests().size();
    const Outcome later = call("GET|" + server.url("/hello"));
    EXPECT_EQ(later.kind, 3);
    EXPECT_EQ(later.code, 9);
    EXPECT_EQ(server.requests().size(), seen);
}

TEST_F(Download, BodyArrivesInAHiddenFileThatTakesItsNameOnlyOnSuccess) {
    const auto own = std::make_shared<HTTPRequest>(session);
    auto running = std::async(std::launch::async, [own, this] {
        Outcome outcome;
        outcome.kind = own->callback("GET|" + server.url("/stall"), outcome.out, outcome.code);
        return outcome;
    });
    // The part received so far is on disk, under a hidden name that is not a saved file's.
    std::string partial;
    ASSERT_TRUE(tavrin::test::poll_until(
        [&] {
            const auto found = names(dir());
            if (found.size() != 1) {
                return false;
            }
            partial = found[0];
            boost::system::error_code error;
            return fs::file_size(dir() / partial, error) == LocalHttpServer::kStallSent;
        },
        kLimit));
    EXPECT_EQ(partial.compare(0, 1, "."), 0) << partial;
    EXPECT_EQ(partial.compare(0, std::strlen(HTTPRequestClient::partial_prefix), HTTPRequestClient::partial_prefix), 0);
    EXPECT_EQ(read_file(dir() / partial), std::string(LocalHttpServer::kStallSent, 's'));
    struct stat info {};
    ASSERT_EQ(lstat((dir() / partial).c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Another download's clean-up leaves a body that is still being written.
    const Outcome other = call("GET|" + server.url("/hello"));
    ASSERT_EQ(other.code, 1);
    EXPECT_TRUE(fs::exists(dir() / partial));
    fs::remove(other.out.substr(other.out.rfind('|') + 1));

    // Cancelled: the hidden file goes with the download.
    own->cancel();
    ASSERT_EQ(running.wait_for(kLimit), std::future_status::ready);
    EXPECT_EQ(running.get().code, 9);
    EXPECT_TRUE(names(dir()).empty());

    // A body of several reads is saved whole, and only the saved file is left.
    const Outcome big = call("GET|" + server.url("/big"));
    ASSERT_EQ(big.code, 1);
    const fs::path saved(big.out.substr(big.out.rfind('|') + 1));
    EXPECT_EQ(read_file(saved), std::string(LocalHttpServer::kBigSize, 'b'));
    EXPECT_EQ(names(dir()), std::vector<std::string>{saved.filename().string()});
}

TEST_F(Download, BodyBeyondWhatTheDiskTakesAnswersEightAndLeavesNoFile) {
    // A file size limit stands in for a full disk: writes past it fail (EFBIG instead of ENOSPC).
    rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // /big announces its length; /endless has none and no end: it must be on disk as it arrives.
    for (const std::string path : {"/big", "/endless"}) {
        const Outcome outcome = call("GET|" + server.url(path));
        EXPECT_EQ(outcome.kind, 3) << path;
        EXPECT_EQ(outcome.code, 8) << path;
        EXPECT_EQ(outcome.out, "") << path;
        EXPECT_TRUE(names(dir()).empty()) << path;
    }
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    // The failed write ended the endless body: the server did not reach its own end.
    EXPECT_TRUE(tavrin::test::poll_until([&] { return server.abandoned_endless() == 1; }, kLimit));
}

TEST_F(Download, TricklingServerCountsAsStalledAndAnswersSeven) {
    const auto impatient =
        std::make_shared<HTTPRequest>(session, HTTPRequest::default_idle_limit, std::chrono::milliseconds(1500));
    ::testing::internal::CaptureStdout();
    const Outcome outcome = call("GET|" + server.url("/trickle"), impatient);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(outcome.code, 7);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(output.find("Less than 1024 bytes received in 1500 ms"), std::string::npos) << output;
    EXPECT_TRUE(names(dir()).empty());
    // A download that keeps coming is not stalled; the next call is served as usual.
    EXPECT_EQ(call("GET|" + server.url("/big"), impatient).code, 1);
}

TEST_F(Download, StuckEngineThreadAnswersSevenAndLetsCancelReturn) {
    const auto bounded = std::make_shared<HTTPRequest>(session, HTTPRequest::default_idle_limit,
                                                       HTTPRequest::default_stall_window, std::chrono::milliseconds(300));
    StuckRequestThread stuck;
    const Outcome outcome = call("GET|" + server.url("/hello"), bounded);
    EXPECT_EQ(outcome.kind, 3);
    EXPECT_EQ(outcome.code, 7);
    EXPECT_EQ(outcome.out, "");

    // A call still waiting for the thread does not hold cancel(), nor does cancel() hold it.
    auto running = std::async(std::launch::async, [bounded, this] {
        Outcome late;
        late.kind = bounded->callback("GET|" + server.url("/hello"), late.out, late.code);
        return late;
    });
    auto cancelling = std::async(std::launch::async, [bounded] { bounded->cancel(); });
    ASSERT_EQ(cancelling.wait_for(kLimit), std::future_status::ready);
    ASSERT_EQ(running.wait_for(kLimit), std::future_status::ready);
    const int code = running.get().code;
    EXPECT_TRUE(code == 7 || code == 9) << code;

    // The thread goes on: the requests it makes now are given up and leave nothing.
    stuck.open();
    EXPECT_TRUE(names(dir()).empty());
    EXPECT_EQ(call("GET|" + server.url("/hello")).code, 1);
}

TEST_F(Download, StuckEngineThreadLetsTheProgramEnd) {
    // In a fresh child process of its own: the engine is shut down there with its thread stuck.
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    const std::string url = server.url("/hello");
    EXPECT_EXIT(
        {
            static std::promise<void> never;
            CefPostTask(TID_FILE_USER_VISIBLE, CefCreateClosureTask([] { never.get_future().wait(); }));
            HTTPRequest bounded(session, HTTPRequest::default_idle_limit, HTTPRequest::default_stall_window,
                                std::chrono::milliseconds(300));
            Outcome outcome;
            bounded.callback("GET|" + url, outcome.out, outcome.code);
            // As the program ends: the service is cancelled, then the engine shut down.
            bounded.cancel();
            CefShutdown();
            std::_Exit(outcome.code);
        },
        ::testing::ExitedWithCode(7), "");
}

TEST(DownloadFileMove, NeverReplacesAnEntryWhicheverWayItTakes) {
    const fs::path dir = fs::temp_directory_path() / fs::unique_path("host-download-move-%%%%-%%%%");
    fs::create_directory(dir);
    const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir_fd, 0);
    using Way = HTTPRequestClient::MoveWay;
    for (const Way way : {Way::rename_noreplace, Way::link, Way::checked_rename}) {
        const std::string label = std::to_string(static_cast<int>(way));
        std::ofstream((dir / ".from").string()) << "body";
        std::ofstream((dir / "taken").string()) << "other";
        errno = 0;
        EXPECT_FALSE(HTTPRequestClient::move_into_place(dir_fd, ".from", "taken", way)) << label;
        EXPECT_EQ(errno, EEXIST) << label;
        EXPECT_EQ(read_file(dir / "taken"), "other") << label;
        EXPECT_TRUE(HTTPRequestClient::move_into_place(dir_fd, ".from", "free", way)) << label;
        EXPECT_EQ(read_file(dir / "free"), "body") << label;
        EXPECT_FALSE(fs::exists(dir / ".from")) << label;
        fs::remove(dir / "taken");
        fs::remove(dir / "free");
    }
    ::close(dir_fd);
    fs::remove_all(dir);
}

class ProxyDownload : public Download {
protected:
    void SetUp() override {
        Download::SetUp();
        if (IsSkipped()) {
            return;
        }
        static const OSStatus keyring = tavrin::test::wait_for_keyring();
        ASSERT_EQ(keyring, errSecSuccess) << "the test keyring never took an item";
        ASSERT_TRUE(tavrin::test::delete_items(kProxyService));
    }
    bool through_proxy() const override { return true; }
};

TEST_F(ProxyDownload, WithoutStoredCredentialsAnswersTwo) {
    const Outcome outcome = call("GET|" + server.url("/hello"));
    EXPECT_EQ(outcome.kind, 3);
    EXPECT_EQ(outcome.code, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ProxyDownload, StoredCredentialsPassTheProxy) {
    ASSERT_TRUE(zeph::browser::helper::Credentials::write(kProxyService, "user", "password"));
    const Outcome outcome = call("GET|" + server.url("/hello"));
    ASSERT_EQ(outcome.code, 1) << outcome.out;
    const std::string prefix = "200|text/plain|";
    ASSERT_EQ(outcome.out.compare(0, prefix.size(), prefix), 0) << outcome.out;
    EXPECT_EQ(read_file(outcome.out.substr(prefix.size())), "hello world");
}

TEST_F(ProxyDownload, RefusedCredentialsEndTheDownloadCancelled) {
    // tinyproxy refuses wrong credentials with 401, which is a server's challenge: declined.
    ASSERT_TRUE(zeph::browser::helper::Credentials::write(kProxyService, "user", "wrong"));
    const Outcome outcome = call("GET|" + server.url("/hello"));
    EXPECT_EQ(outcome.code, 6);
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(server.requests().empty());
}

TEST(DownloadFileName, FortyCharactersOfDigitsAndLetters) {
    const std::string first = zeph::browser::callback::HTTPRequestClient::generate_file_name();
    const std::string second = zeph::browser::callback::HTTPRequestClient::generate_file_name();
    ASSERT_EQ(first.size(), 40u);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"),
              std::string::npos);
}

}  // namespace
