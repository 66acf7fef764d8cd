// The real program driven by a host application through the client library, under a private
// display: the page's calls of host functions and their answers, the host's calls of the program's
// "http_request" against a real local HTTP server, a start page that cannot load, new-tab links and
// popups, and each side ending while the other runs.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "Desktop.h"
#include "HostSession.h"
#include "LocalHttpServer.h"
#include "UrlRecorder.h"

namespace tavrin_e2e {
namespace {

using boost::property_tree::ptree;
using Calls = std::vector<std::pair<std::string, std::string>>;

const std::string kPages = "client:///e2e/";
const std::string kErrorTitle = "The page could not be loaded";

ptree parse(const std::string& text)
{
    ptree tree;
    std::istringstream in(text);
    boost::property_tree::read_json(in, tree);
    return tree;
}

// Configures the program with `url` and starts the transaction that serves its page.
#define START_SESSION(host, work, url)                                                                           \
    ASSERT_TRUE((host).connected()) << (host).log();                                                             \
    ASSERT_EQ((host).configure((url), (work).cache), SETTINGS_ACK) << (host).log();                              \
    ASSERT_TRUE((host).begin()) << (host).log()

// Waits until process `pid` shows exactly `count` windows; those windows.
std::vector<Window> wait_windows(Desktop& desktop, pid_t pid, size_t count)
{
    std::vector<Window> windows;
    poll_until([&] { return (windows = desktop.windows_of(pid)).size() >= count; });
    return windows;
}

// Each answer of the host application, and each payload the route refuses, as the page's
// handlers receive it; the host's callback gets exactly the texts that the page sent.
TEST(PageCallTest, EveryAnswerOfTheHostReachesThePage)
{
    WorkDir work;
    HostSession host(work);
    host.answer("ack", {REMOTE_CALLBACK_ACK});
    host.answer("nack", {REMOTE_CALLBACK_NACK});
    host.answer("message", {REMOTE_CALLBACK_MESSAGE, 7, "seven \"7\" a/b \xC3\xA9"});
    host.answer("echo", {REMOTE_CALLBACK_ACK});
    host.answer("report", {REMOTE_CALLBACK_ACK});
    START_SESSION(host, work, kPages + "calls.html");
    const std::optional<std::string> report = host.wait_call("report");
    ASSERT_TRUE(report) << host.log();

    struct Expected {
        bool success;
        int code;
        std::string text;
    };
    const std::string ack = "{\"type\":\"ack\",\"ack\":\"ack\"}\n";
    const std::vector<Expected> expected = {
        {true, 0, ack},
        {true, 0, "{\"type\":\"nack\",\"nack\":\"nack\"}\n"},
        {true, 0, "{\"type\":\"not_found\"}\n"},
        {true, 0, "{\"type\":\"message\",\"code\":\"7\",\"response\":\"seven \\\"7\\\" a\\/b \xC3\xA9\"}\n"},
        {true, 0, ack},
        {true, 0, ack},
        {true, 0, ack},
        {true, 0, ack},
        {false, 1, "error:colud not parse arguments"},
        {false, 2, "error:'function name' not found"},
        {false, 2, "error:'argument' not found"},
        {false, 2, "error:'function name' not found"},
    };
    const ptree results = parse(*report);
    ASSERT_EQ(results.size(), expected.size()) << *report;
    size_t i = 0;
    for (const auto& [key, result] : results) {
        SCOPED_TRACE("request " + std::to_string(i));
        EXPECT_EQ(result.get<std::string>("success"), expected[i].success ? "true" : "false");
        EXPECT_EQ(result.get<int>("code"), expected[i].code);
        EXPECT_EQ(result.get<std::string>("text"), expected[i].text);
        ++i;
    }
    // A number and true arrive as their JSON text, an object as the empty text; extra members
    // are not passed on, and refused payloads reach the host not at all.
    const Calls calls = host.calls();
    const Calls sent = {{"ack", "a"},
                        {"nack", "b"},
                        {"unknown", "c"},
                        {"message", "d"},
                        {"echo", "5"},
                        {"echo", "true"},
                        {"echo", ""},
                        {"echo", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \"q\" a/b"},
                        {"report", *report}};
    EXPECT_EQ(calls, sent);
}

// A host that gives no answer keeps the page's call waiting; the link closing (the user closes
// the window) then ends it without a reply, and the program ends cleanly.
TEST(PageCallTest, NoAnswerWaitsUntilTheLinkCloses)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.open());
    WorkDir work;
    HostSession host(work);
    host.answer("hold", {REMOTE_CALLBACK_NO_RESPONSE});
    START_SESSION(host, work, kPages + "hold.html");
    ASSERT_EQ(host.wait_call("hold"), "x") << host.log();
    EXPECT_TRUE(host.running());
    EXPECT_EQ(host.log().find("RemoteCallback response:"), std::string::npos) << "the call ended with no answer";

    const std::vector<Window> windows = wait_windows(desktop, host.pid(), 1);
    ASSERT_EQ(windows.size(), 1u);
    ASSERT_TRUE(desktop.close(windows[0]));
    EXPECT_EQ(host.wait_end(), TRANSACTION_WAIT_ENDED);
    EXPECT_EQ(host.wait_exit(), 0) << host.log();
    EXPECT_NE(host.log().find("call_remote_callback: RemoteCallback response: -1"), std::string::npos) << host.log();
}

// The host's calls of the program's function and the page's calls of the host's functions share
// the one link: every call gets its own answer.
TEST(LocalCallTest, HttpRequestAgainstALocalServer)
{
    tavrin::test::LocalHttpServer server;
    WorkDir work;
    HostSession host(work);
    host.answer("tick", {REMOTE_CALLBACK_MESSAGE, 1, "tock"});
    host.answer("report", {REMOTE_CALLBACK_ACK});
    START_SESSION(host, work, kPages + "ticks.html");

    const std::string saved = "\\|" + work.cache + "/http_request/[0-9A-Za-z]{40}$";
    struct Case {
        std::string argument;
        int code;
        std::string pattern; // of the reply's text
        std::string body;    // of the saved file
    };
    const std::vector<Case> cases = {
        {"GET|" + server.url("/hello"), 1, "^200\\|text/plain" + saved, "hello world"},
        {"GET|" + server.url("/big"), 1, "^200\\|application/octet-stream" + saved,
         std::string(tavrin::test::LocalHttpServer::kBigSize, 'b')},
        {"GET|" + server.url("/missing"), 1, "^404\\|text/html\\|$", ""},
        {"GET|http://127.0.0.1:" + std::to_string(tavrin::test::LocalHttpServer::unused_port()) + "/", 7, "^$", ""},
        {"POST|" + server.url("/hello"), 3, "^$", ""},
        {"GET|ftp://127.0.0.1/x", 4, "^$", ""},
        {"nothing to split", 5, "^$", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        int type = -1, code = -1;
        std::string text;
        ASSERT_EQ(host.local("http_request", c.argument, type, code, text), LOCAL_CALLBACK_OK) << host.log();
        EXPECT_EQ(type, REMOTE_CALLBACK_MESSAGE);
        EXPECT_EQ(code, c.code);
        EXPECT_TRUE(std::regex_search(text, std::regex(c.pattern))) << text;
        if (!c.body.empty()) {
            EXPECT_EQ(read_file(text.substr(text.rfind('|') + 1)), c.body);
        }
    }
    int type = -1, code = -1;
    std::string text;
    EXPECT_EQ(host.local("no_such_function", "x", type, code, text), LOCAL_CALLBACK_OK);
    EXPECT_EQ(type, REMOTE_CALLBACK_NOT_FOUND);
    EXPECT_TRUE(server.wait_for_request("GET /hello", kWait));

    // The page made its 30 calls meanwhile, each answered with its own reply.
    const std::optional<std::string> report = host.wait_call("report");
    ASSERT_TRUE(report) << host.log();
    const ptree answers = parse(*report);
    EXPECT_EQ(answers.size(), 30u);
    for (const auto& [key, answer] : answers)
        EXPECT_EQ(answer.data(), "{\"type\":\"message\",\"code\":\"1\",\"response\":\"tock\"}\n");
    Calls ticks;
    for (const auto& call : host.calls())
        if (call.first == "tick")
            ticks.push_back(call);
    ASSERT_EQ(ticks.size(), 30u);
    for (size_t i = 0; i < ticks.size(); ++i)
        EXPECT_EQ(ticks[i].second, std::to_string(i));
}

class LoadErrorTest : public ::testing::TestWithParam<int> {};

// A start page that cannot load is reported to the host; whatever the host answers, the window
// then shows the error page.
TEST_P(LoadErrorTest, TheHostIsToldAndTheErrorPageIsShown)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.open());
    WorkDir work;
    HostSession host(work);
    host.answer_errors(GetParam());
    const std::string url = "http://127.0.0.1:" + std::to_string(tavrin::test::LocalHttpServer::unused_port()) + "/";
    START_SESSION(host, work, url);
    ASSERT_TRUE(host.wait_errors(1)) << host.log();
    bool shown = poll_until([&] {
        for (Window window : desktop.windows_of(host.pid()))
            if (desktop.title(window) == kErrorTitle)
                return true;
        return false;
    });
    EXPECT_TRUE(shown) << host.log();
    // The error page itself loads: one report only.
    EXPECT_EQ(host.errors(), (std::vector<std::pair<int, std::string>>{{5, "Cannot load URL"}}));
}

// Without an answer the program gives up waiting after its bound and shows the page all the same.
INSTANTIATE_TEST_SUITE_P(Answers, LoadErrorTest,
                         ::testing::Values(ERROR_HANDLER_ACK, ERROR_HANDLER_NACK, ERROR_HANDLER_NO_RESPONSE),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == ERROR_HANDLER_ACK    ? "Ack"
                                                : info.param == ERROR_HANDLER_NACK ? "Nack"
                                                                                   : "NoAnswer");
                         });

// A new-tab link goes to the desktop's web browser and opens no window of the program; a popup
// that the page opens is a second browser in a window of its own.
TEST(WindowTest, NewTabLinksGoToTheDesktopAndPopupsOpenASecondBrowser)
{
    ASSERT_TRUE(host_browser_test::UrlRecorder::available()) << "needs scripts/with-display.sh";
    host_browser_test::UrlRecorder recorder({"http", "https"});
    Desktop desktop;
    ASSERT_TRUE(desktop.open());
    WorkDir work;
    HostSession host(work);
    // The page opens its popup once the link has reached the desktop's browser.
    host.before_answer("clicked", [&] { recorder.wait_for(1); });
    host.answer("clicked", {REMOTE_CALLBACK_ACK});
    host.answer("ready", {REMOTE_CALLBACK_ACK});
    START_SESSION(host, work, kPages + "links.html");
    ASSERT_EQ(host.wait_call("ready"), kPages + "ready.html") << host.log();
    EXPECT_EQ(recorder.read(), "http://example.invalid/tab\n");
    EXPECT_EQ(wait_windows(desktop, host.pid(), 2).size(), 2u) << host.log();
    // Browsers are made in page order: a browser for the link would have come before the popup's.
    const std::string log = host.log();
    size_t browsers = 0;
    for (size_t at = log.find("LifeSpanHandler::OnAfterCreated"); at != std::string::npos;
         at = log.find("LifeSpanHandler::OnAfterCreated", at + 1))
        ++browsers;
    EXPECT_EQ(browsers, 2u) << log;
    EXPECT_EQ(host.calls().front(), std::make_pair(std::string("clicked"), std::string()));
}

// A page opens a popup of its own window's size: the popup gets a window of that size, which
// leaves the main window's page in sight (without a window manager every new window opens at the
// screen's corner), and the popup's window title follows its page's title. The main window goes on
// showing what its page draws, while the popup is open and after it has closed: each click turns
// the page to a new colour, which the screen shows over the main window.
TEST(WindowTest, APopupLeavesItsOpenerInSightAndBearsItsPagesTitle)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.open());
    WorkDir work;
    HostSession host(work);
    host.answer("ready", {REMOTE_CALLBACK_ACK});
    ASSERT_TRUE(host.connected()) << host.log();
    ASSERT_EQ(host.configure(kPages + "opener.html", work.cache, 480, 320), SETTINGS_ACK) << host.log();
    ASSERT_TRUE(host.begin()) << host.log();
    ASSERT_EQ(host.wait_call("ready"), kPages + "child.html") << host.log();
    const std::vector<Window> windows = wait_windows(desktop, host.pid(), 2);
    ASSERT_EQ(windows.size(), 2u) << host.log();
    Window main = 0, popup = 0;
    ASSERT_TRUE(poll_until([&] {
        for (Window window : windows) {
            const std::string title = desktop.title(window);
            if (title == "opener")
                main = window;
            else if (title == "child retitled")
                popup = window;
        }
        return main && popup;
    })) << desktop.title(windows[0]) << " / " << desktop.title(windows[1]);
    // The main window's page colour, at its centre and its far corner.
    const auto expect_colour = [&](long expected, const char* when) {
        for (const auto& point : {std::make_pair(240, 160), std::make_pair(470, 310)}) {
            long colour = -1;
            EXPECT_TRUE(
                poll_until([&] { return (colour = desktop.colour_at(main, point.first, point.second)) == expected; }))
                << when << ": " << std::hex << colour << " at " << std::dec << point.first << "," << point.second;
        }
    };
    expect_colour(0x00A050, "first paint");
    // The page changes while the popup is open ...
    ASSERT_TRUE(desktop.click(main, 240, 160));
    expect_colour(0x1E3CC8, "with the popup open");
    // ... and after the user has closed the popup.
    ASSERT_TRUE(desktop.close(popup));
    ASSERT_TRUE(poll_until([&] { return desktop.windows_of(host.pid()).size() == 1; })) << host.log();
    ASSERT_TRUE(desktop.click(main, 240, 160));
    expect_colour(0xF0A000, "after the popup closed");
}

// A program showing a page that has called the host's "ready".
class EndingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(desktop.open());
        host.answer("ready", {REMOTE_CALLBACK_ACK});
        START_SESSION(host, work, kPages + "ready.html");
        ASSERT_TRUE(host.wait_call("ready")) << host.log();
    }

    // Closes the program's one window as the user does: the program closes the link, the host's
    // transaction ends with 1, and the program exits 0.
    void close_window_as_user()
    {
        const std::vector<Window> windows = wait_windows(desktop, host.pid(), 1);
        ASSERT_EQ(windows.size(), 1u);
        ASSERT_TRUE(desktop.close(windows[0]));
        EXPECT_EQ(host.wait_end(), TRANSACTION_WAIT_ENDED) << host.log();
        EXPECT_EQ(host.wait_exit(), 0) << host.log();
        EXPECT_NE(host.log().find("windowShouldClose YES"), std::string::npos);
    }

    Desktop desktop;
    WorkDir work;
    HostSession host{work};
};

TEST_F(EndingTest, TheUserClosingTheWindowEndsTheTransactionAndTheProgram)
{
    // The window shows the page: it bears the page's title.
    const std::vector<Window> windows = wait_windows(desktop, host.pid(), 1);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_TRUE(poll_until([&] { return desktop.title(windows[0]) == "ready"; })) << desktop.title(windows[0]);
    close_window_as_user();
}

// The program killed: the host's wait returns and the link is found closed.
TEST_F(EndingTest, KillingTheProgramEndsTheHostsWait)
{
    ASSERT_EQ(connection_is_valid(&host.link()), CONNECTION_VALID);
    ASSERT_EQ(kill(host.pid(), SIGKILL), 0);
    EXPECT_EQ(host.wait_end(), TRANSACTION_WAIT_ENDED);
    EXPECT_EQ(connection_is_valid(&host.link()), CONNECTION_NOT_VALID);
    EXPECT_EQ(host.wait_exit(), -SIGKILL);
}

// The page's web process killed: the program and the link stay, and the window shows the error
// page (the host is told nothing), whose "Try again" takes the user back to the page in a new web
// process. Local calls are still served and the user can still close the window.
TEST_F(EndingTest, AKilledWebProcessShowsTheErrorPageAndTheUserCanGoBack)
{
    const std::vector<pid_t> web = descendants_named(host.pid(), "WebKitWebProces");
    ASSERT_FALSE(web.empty());
    for (pid_t pid : web)
        ASSERT_EQ(kill(pid, SIGKILL), 0);
    // Gone from the process table: the program has reaped it.
    EXPECT_TRUE(poll_until([&] {
        for (pid_t pid : web)
            if (std::filesystem::exists("/proc/" + std::to_string(pid)))
                return false;
        return true;
    }));
    const std::vector<Window> windows = wait_windows(desktop, host.pid(), 1);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_TRUE(poll_until([&] { return desktop.title(windows[0]) == kErrorTitle; }))
        << desktop.title(windows[0]) << "\n" << host.log();
    EXPECT_TRUE(host.errors().empty()) << "a crash is no load error of the host's";
    const Calls ready = {{"ready", kPages + "ready.html"}};
    EXPECT_EQ(host.calls(), ready);

    // "Try again", just below the middle of the window's 800 by 600 pixels. The title comes
    // before the button is laid out and wired, so the user clicks until the page is back.
    bool clicked = true;
    poll_until([&] { return host.calls().size() == 2 || !(clicked = desktop.click(windows[0], 400, 355)); });
    ASSERT_TRUE(clicked) << "the display has no XTEST extension";
    ASSERT_EQ(host.calls().size(), 2u) << host.log();
    EXPECT_EQ(host.calls().back(), ready.front());

    int type = -1, code = -1;
    std::string text;
    EXPECT_EQ(host.local("no_such_function", "", type, code, text), LOCAL_CALLBACK_OK);
    EXPECT_EQ(type, REMOTE_CALLBACK_NOT_FOUND);
    EXPECT_TRUE(host.running());
    EXPECT_EQ(connection_is_valid(&host.link()), CONNECTION_VALID);
    close_window_as_user();
}

// The host application's process dies: the program closes its window and exits 0.
TEST(HostDeathTest, TheHostDyingEndsTheProgram)
{
    WorkDir work;
    const std::string log_path = work.path + "/host.log";
    // The program, orphaned when its host dies, becomes this process's child, so that its exit
    // status can be read.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const std::string url = kPages + "ready.html";
    const pid_t helper = fork();
    if (helper == 0) {
        const int log = open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        if (chdir(work.path.c_str()) != 0)
            _exit(126);
        execl(TAVRIN_E2E_HOST, TAVRIN_E2E_HOST, TAVRIN_PROGRAM, url.c_str(), work.cache.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(helper, 0);
    const bool ready = poll_until([&] { return read_file(log_path).find("e2e-host: page ready") != std::string::npos; });
    const pid_t program = child_running(helper, TAVRIN_PROGRAM);
    kill(helper, SIGKILL);
    waitpid(helper, nullptr, 0);
    ASSERT_TRUE(ready) << read_file(log_path);
    ASSERT_GT(program, 0);

    int status = 0;
    const bool ended = poll_until([&] { return waitpid(program, &status, WNOHANG) == program; });
    if (!ended) {
        kill(program, SIGKILL);
        waitpid(program, nullptr, 0);
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    const std::string log = read_file(log_path);
    ASSERT_TRUE(ended) << log;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << log;
    EXPECT_NE(log.find("close_all_browsers: Closing all browsers"), std::string::npos) << log;
    EXPECT_NE(log.find("Window will close"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR: AddressSanitizer"), std::string::npos) << log;
    // Engine processes orphaned along with the program are reaped here.
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

} // namespace
} // namespace tavrin_e2e
