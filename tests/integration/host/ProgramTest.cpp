// The real program `tavrin` under a private display, driven by a scripted client peer over a
// real loopback link: its arguments, the configuration exchange, the wait bound, further clients,
// bad input, and the sub-process entry.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PollUntil.h"
#include "ProgramFixture.h"
#include "ThreadCount.h"
#include "JsonValues.h"
#include "formatter/resolver/formatter/JSON.h"
#include "protocol/StartupSync.h"

namespace tavrin_test {
namespace {

using tavrin::test::thread_count;

// Exit code of the program when no configured client drives it.
constexpr int kExitNoClient = 3;
// Exit code of the program when it cannot listen on its port.
constexpr int kExitCannotListen = 6;

// A page that closes its window once the window shows at least 100 by 100 pixels of it; the
// program then ends by itself.
const std::string kClosingPage =
    "data:text/html,<script>function check(){if(innerWidth>=100&&innerHeight>=100)window.close();"
    "else setTimeout(check,50);}check();</script>";

// The same, once the whole window (its frame included, as the page sees it) is also within the
// screen's work area.
const std::string kFittingPage =
    "data:text/html,<script>function check(){const s=screen;"
    "if(innerWidth>=100&&innerHeight>=100&&screenX>=s.availLeft&&screenY>=s.availTop&&"
    "screenX+outerWidth<=s.availLeft+s.availWidth&&screenY+outerHeight<=s.availTop+s.availHeight)window.close();"
    "else setTimeout(check,50);}check();</script>";

class TempDir {
public:
    TempDir()
    {
        char pattern[] = "/tmp/tavrin-program-test.XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string path;
};

bool is_ack(const std::optional<std::string>& reply)
{
    return reply && reply->find("\"type\":\"ack\"") != std::string::npos;
}

// The peer is connected, sends a Config of `url` and the size, and the program answers ACK.
::testing::AssertionResult configured(Peer& peer, const Program& program, const std::string& url, int width,
                                      int height, const TempDir& cache)
{
    if (!peer.connected())
        return ::testing::AssertionFailure() << "not connected\n" << program.log();
    if (!peer.send_config(url, width, height, cache.path))
        return ::testing::AssertionFailure() << "Config not sent\n" << program.log();
    if (!is_ack(peer.read()))
        return ::testing::AssertionFailure() << "no ACK\n" << program.log();
    return ::testing::AssertionSuccess();
}

// Serves a test page over HTTP on 127.0.0.1 and lets the test gate it: "/page" is the page,
// "/go" is answered only once the test opens the gate, and "/report?<text>" records the text.
class PageServer {
public:
    explicit PageServer(std::string page) : page(std::move(page))
    {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        listen(listener, 64);
        acceptor = std::thread([this] { accept_loop(); });
    }
    ~PageServer()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
            gate_open = true;
        }
        changed.notify_all();
        shutdown(listener, SHUT_RDWR);
        close(listener);
        acceptor.join();
        for (std::thread& worker : workers)
            worker.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    void open_gate()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            gate_open = true;
        }
        changed.notify_all();
    }
    /// The first report that begins with `prefix`; empty when none came within `limit`.
    std::string wait_report(const std::string& prefix, std::chrono::seconds limit = kWait)
    {
        std::unique_lock<std::mutex> lock(mutex);
        std::string found;
        changed.wait_for(lock, limit, [&] {
            for (const std::string& report : reports)
                if (report.compare(0, prefix.size(), prefix) == 0) {
                    found = report;
                    return true;
                }
            return false;
        });
        return found;
    }
    std::vector<std::string> all_reports()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return reports;
    }

private:
    static std::string decoded(const std::string& text)
    {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '%' && i + 2 < text.size()) {
                out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                out += text[i];
            }
        }
        return out;
    }
    void accept_loop()
    {
        for (;;) {
            const int client = accept(listener, nullptr, nullptr);
            if (client < 0)
                return;
            workers.emplace_back([this, client] { serve(client); });
        }
    }
    void serve(int fd)
    {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd p{fd, POLLIN, 0};
            const ssize_t n = poll(&p, 1, 10000) > 0 ? recv(fd, buffer, sizeof(buffer), 0) : -1;
            if (n <= 0) {
                close(fd);
                return;
            }
            request.append(buffer, static_cast<std::size_t>(n));
        }
        const std::size_t start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        std::string type = "text/javascript", body;
        if (path == "/page") {
            type = "text/html";
            body = page;
        } else if (path == "/go") {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return gate_open; });
        } else if (path.compare(0, 8, "/report?") == 0) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                reports.push_back(decoded(path.substr(8)));
            }
            changed.notify_all();
        }
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " +
                                   std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
        close(fd);
    }

    const std::string page;
    int listener = -1;
    unsigned port = 0;
    std::mutex mutex;
    std::condition_variable changed;
    bool gate_open = false;
    bool stopping = false;
    std::vector<std::string> reports;
    std::thread acceptor;
    std::vector<std::thread> workers; // the acceptor's only
};

// The page helpers of the bridge tests: report(text) tells the test server; call(name, ok, fail)
// calls the host's function `name` and returns the query's id; once the test opens the gate,
// gated() runs.
const std::string kBridgePageHead =
    "<html><body><script>"
    "function report(t){var s=document.createElement('script');s.src='/report?'+encodeURIComponent(t);"
    "document.body.appendChild(s);}"
    "function call(n,ok,fail){return zephQuery({request:'remote_callback:'+JSON.stringify({function_name:n,"
    "argument:''}),onSuccess:ok,onFailure:fail});}"
    "var g=document.createElement('script');g.src='/go';g.onload=g.onerror=function(){gated();};"
    "document.body.appendChild(g);";

// The program and a host that holds the page's first call ("slow") until the test answers it.
struct HeldCall {
    explicit HeldCall(const std::string& script) : server(kBridgePageHead + script + "</script></body></html>") {}
    ::testing::AssertionResult start()
    {
        if (!configured(peer, program, server.url("/page"), 400, 300, cache) || !peer.send_client_start())
            return ::testing::AssertionFailure() << "not started\n" << program.log();
        const std::optional<std::string> call = peer.read();
        if (!call || call->find("\"function_name\":\"slow\"") == std::string::npos)
            return ::testing::AssertionFailure() << "no call of slow\n" << program.log();
        return ::testing::AssertionSuccess();
    }
    // Answers the held call (or the next one) with a Message of `text`.
    bool answer(const std::string& text)
    {
        return peer.send(id_callback, "{\"type\":\"message\",\"code\":\"1\",\"response\":\"" + text + "\"}");
    }

    PageServer server;
    const unsigned port = free_port();
    Program program{"127.0.0.1", std::to_string(port)};
    Peer peer{port};
    TempDir cache;
};

// A page cancels a call while the host still holds its reply, then calls again: the new call must
// not reach the host while the old one waits (the reply carries no call id), so it fails with the
// bridge's code 6 and a later call, once the host has answered the old one, gets its own answer.
TEST(ProgramBridgeTest, ACallAfterACanceledOneGetsItsOwnAnswerOrCode6NeverTheOldOne)
{
    HeldCall held(
        "var slow=call('slow',function(r){report('slow:'+r)},function(c,m){report('slow:'+c)});"
        "function after(){call('after',function(r){report('after:'+r)},"
        "function(c,m){if(c==6)setTimeout(after,100);else report('after:'+c+':'+m);});}"
        "function gated(){zephCancelQuery(slow);call('fast',function(r){report('fast:ok:'+r)},"
        "function(c,m){report('fast:'+c+':'+m);after();});}");
    ASSERT_TRUE(held.start());
    held.server.open_gate();
    EXPECT_EQ(held.server.wait_report("fast:"), "fast:6:Cannot execute Remote callback. No thread can be assigned")
        << held.program.log();
    ASSERT_TRUE(held.answer("for slow"));
    const std::optional<std::string> next = held.peer.read();
    ASSERT_TRUE(next && next->find("\"function_name\":\"after\"") != std::string::npos)
        << (next ? *next : "nothing") << "\n" << held.program.log();
    ASSERT_TRUE(held.answer("for after"));
    const std::string after = held.server.wait_report("after:");
    EXPECT_NE(after.find("\"response\":\"for after\""), std::string::npos) << after;
    for (const std::string& report : held.server.all_reports())
        EXPECT_EQ(report.find("slow:"), std::string::npos) << "a canceled call was answered: " << report;
}

// While the host holds one call, a page that cancels it and then calls and cancels again and
// again does not grow the program's threads: at most a few workers of canceled calls are left to
// end on their own, and the calls do not reach the host while the held one waits.
TEST(ProgramBridgeTest, CancelRoundsDoNotGrowTheProgramsThreads)
{
    HeldCall held(
        "var slow=call('slow',function(){},function(){});var rounds=0,answered=0;"
        "function round(){if(rounds==300){report('done:'+answered);return;}rounds++;"
        "var id=call('r',function(){answered++},function(){answered++});"
        "setTimeout(function(){zephCancelQuery(id);round();},25);}"
        "function gated(){zephCancelQuery(slow);round();}");
    ASSERT_TRUE(held.start());
    const int before = thread_count(held.program.pid());
    held.server.open_gate();
    int most = before;
    std::string done;
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while ((done = held.server.wait_report("done:", std::chrono::seconds(0))).empty() &&
           std::chrono::steady_clock::now() < deadline) {
        most = std::max(most, thread_count(held.program.pid()));
        if (held.program.wait_exit(std::chrono::seconds(0)))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(done.empty()) << held.program.log();
    // The engine starts and ends threads of its own meanwhile; the bridge's are a handful.
    EXPECT_LE(most, before + 16) << "from " << before << " threads";
    std::printf("program threads during the cancel rounds: %d -> at most %d\n", before, most);
    ASSERT_TRUE(held.answer("for slow"));
}

TEST(ProgramEntryTest, ListensOnLoopbackWhateverTheAddressArgumentAndEndsWithItsWindow)
{
    const unsigned port = free_port();
    zeph::protocol::StartupSync sync("127.0.0.1", port);
    Program program("10.0.0.1", std::to_string(port));
    ASSERT_EQ(sync.wait(), zeph::protocol::StartupSync::POSTED) << program.log();
    const auto named = [](const std::string& address, unsigned number) {
        return std::filesystem::exists("/dev/shm/sem." + zeph::protocol::StartupSync::make_name(address, number));
    };
    EXPECT_TRUE(named("127.0.0.1", port));
    Peer peer(port);
    TempDir cache;
    ASSERT_TRUE(configured(peer, program, kClosingPage, 640, 480, cache));
    ASSERT_TRUE(peer.send_client_start());
    // ClientStart is not answered; the program closes the link when its window has closed.
    EXPECT_TRUE(peer.wait_closed()) << program.log();
    EXPECT_EQ(program.wait_exit(), 0) << program.log();
    // Only the loopback address's semaphore was ever made, and the ended server removed its name.
    EXPECT_FALSE(named("127.0.0.1", port));
    EXPECT_FALSE(named("10.0.0.1", port));
    const std::string log = program.log();
    EXPECT_NE(log.find("init_server: Using address 127.0.0.1:" + std::to_string(port)), std::string::npos);
    for (const char* line : {"windowDidLoad", "windowShouldClose", "windowShouldClose YES", "Window will close",
                             "start: CefRunMessageLoop returned"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST(ProgramEntryTest, ListensOnTheLowSixteenBitsOfThePort)
{
    const unsigned port = free_port();
    const unsigned given = port + 65536 * 3;
    Program program("127.0.0.1", std::to_string(given));
    Peer peer(port);
    ASSERT_TRUE(peer.connected()) << program.log();
    EXPECT_TRUE(program.wait_log("init_server: Using address 127.0.0.1:" + std::to_string(given)));
    EXPECT_TRUE(program.wait_log("accept: TCP User Server connection accepted")) << program.log();
}

TEST(ProgramEntryTest, RefusesArgumentsWithoutADecimalPort)
{
    for (const char* port : {"", "x12", "-5", "12x", " 12", "99999999999"}) {
        SCOPED_TRACE(port);
        Program program("127.0.0.1", port);
        EXPECT_EQ(program.wait_exit(), 2) << program.log();
    }
}

TEST(ProgramEntryTest, FurtherClientsAreClosedAtOnceAndHoldNoDescriptor)
{
    const unsigned port = free_port();
    Program program("127.0.0.1", std::to_string(port));
    Peer first(port);
    TempDir cache;
    ASSERT_TRUE(configured(first, program, "about:blank", 400, 300, cache));
    const int before = program.descriptor_count();
    // A local process that connects again and again must not run the program out of descriptors.
    for (int i = 0; i < 453; ++i) {
        Peer further(port);
        ASSERT_TRUE(further.connected());
        ASSERT_TRUE(further.wait_closed()) << "connection " << i << " stayed open";
    }
    EXPECT_TRUE(program.wait_log("closed a further connection"));
    // The first client is still served.
    EXPECT_TRUE(configured(first, program, "about:blank", 500, 300, cache));
    EXPECT_LE(program.descriptor_count(), before + 5);
}

// A process of another user that connects first does not take the program: it is closed with an
// error line, and the program's own user's client that connects after it is served. The start-up
// semaphore is the user's alone.
TEST(ProgramEntryTest, AnotherUsersConnectionIsRefusedAndTheClientIsServed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const unsigned port = free_port();
    zeph::protocol::StartupSync sync("127.0.0.1", port);
    Program program("127.0.0.1", std::to_string(port));
    ASSERT_EQ(sync.wait(), zeph::protocol::StartupSync::POSTED) << program.log();
    struct stat semaphore {};
    ASSERT_EQ(::stat(("/dev/shm/sem." + zeph::protocol::StartupSync::make_name("127.0.0.1", port)).c_str(), &semaphore),
              0);
    EXPECT_EQ(semaphore.st_mode & 0777, 0600u);

    // The other user connects first and waits until the program closes its link; only then does
    // the client connect.
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const pid_t other = ::fork();
    if (other == 0) {
        if (::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(2);
        Peer intruder(port);
        if (!intruder.connected())
            ::_exit(3);
        intruder.send_config("data:text/html,intruder", 400, 300, "/tmp");
        ::_exit(intruder.wait_closed() ? 0 : 4);
    }
    ASSERT_GT(other, 0);
    int status = -1;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << program.log();
    EXPECT_TRUE(program.wait_log("notify: TCP User Server refused a connection of user " +
                                 std::to_string(uid)))
        << program.log();

    Peer peer(port);
    TempDir cache;
    EXPECT_TRUE(configured(peer, program, "about:blank", 400, 300, cache));
    EXPECT_EQ(program.log().find("data:text/html,intruder"), std::string::npos);
}

TEST(ProgramEntryTest, ClientStartFirstOpensTheWindowAndALostLinkClosesIt)
{
    const unsigned port = free_port();
    Program program("127.0.0.1", std::to_string(port));
    Peer peer(port);
    ASSERT_TRUE(peer.connected());
    ASSERT_TRUE(peer.send_client_start());
    ASSERT_TRUE(program.wait_log("windowDidLoad")) << program.log();
    ASSERT_TRUE(program.wait_log("OnAfterCreated")) << program.log();
    peer.close();
    EXPECT_EQ(program.wait_exit(), 0) << program.log();
    EXPECT_FALSE(program.signaled());
}

// The process's state letter from /proc (R, S, T for stopped, ...).
char process_state(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t end = text.rfind(')');
    return end != std::string::npos && end + 2 < text.size() ? text[end + 2] : '?';
}

// A host that quits right after starting the program: its ClientStart and the end of its link
// are both there before the program has read either (the program is held stopped meanwhile), so
// the link is lost before the engine has made any browser. The close is kept and carried out once
// the main browser exists. (A link lost after the window exists: the test above.)
TEST(ProgramEntryTest, AHostThatQuitsRightAfterClientStartEndsTheProgram)
{
    const unsigned port = free_port();
    Program program("127.0.0.1", std::to_string(port));
    Peer peer(port);
    TempDir cache;
    ASSERT_TRUE(configured(peer, program, "about:blank", 400, 300, cache));
    ASSERT_EQ(kill(program.pid(), SIGSTOP), 0);
    ASSERT_TRUE(tavrin::test::poll_until([&] { return process_state(program.pid()) == 'T'; }, kWait));
    const bool sent = peer.send_client_start();
    peer.close();
    ASSERT_EQ(kill(program.pid(), SIGCONT), 0);
    ASSERT_TRUE(sent);
    EXPECT_EQ(program.wait_exit(), 0) << program.log();
    EXPECT_FALSE(program.signaled());
    const std::string log = program.log();
    EXPECT_NE(log.find("close_all_browsers: The close is kept until the main browser exists"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Closing the new browsers: the close came before they existed"), std::string::npos) << log;
}

// Another program listens on the port: the program says so and ends at once with its own code,
// instead of waiting for a client that cannot reach it.
TEST(ProgramEntryTest, APortThatCannotBeBoundEndsTheProgramAtOnce)
{
    const int holder = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(holder, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(holder, 1), 0);
    socklen_t length = sizeof(address);
    ASSERT_EQ(getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const unsigned port = ntohs(address.sin_port);

    Program program("127.0.0.1", std::to_string(port));
    EXPECT_EQ(program.wait_exit(), kExitCannotListen) << program.log();
    ::close(holder);
    const std::string log = program.log();
    EXPECT_NE(log.find("main: Cannot listen on 127.0.0.1:" + std::to_string(port)), std::string::npos) << log;
    EXPECT_EQ(log.find("No client connected"), std::string::npos) << log;
    EXPECT_EQ(log.find("windowDidLoad"), std::string::npos) << log;
}

TEST(ProgramEntryTest, TheClientLeavingDuringConfigurationEndsTheProgram)
{
    const unsigned port = free_port();
    Program program("127.0.0.1", std::to_string(port));
    {
        Peer peer(port);
        TempDir cache;
        ASSERT_TRUE(configured(peer, program, "about:blank", 400, 300, cache));
    }
    EXPECT_EQ(program.wait_exit(), kExitNoClient) << program.log();
    const std::string log = program.log();
    EXPECT_NE(log.find("The client connection ended before ClientStart"), std::string::npos) << log;
    EXPECT_EQ(log.find("windowDidLoad"), std::string::npos) << log;
}

// The host application leaves while a page waits for one of its functions: the windows close and
// the program ends cleanly, with the page's route still waiting for its reply at that moment.
TEST(ProgramEntryTest, TheClientLeavingDuringAPageCallEndsTheProgramCleanly)
{
    const std::string page = "data:text/html,<script>zephQuery({request:'remote_callback:{\"function_name\":"
                             "\"wait\",\"argument\":\"x\"}'});</script>";
    const unsigned port = free_port();
    Program program("127.0.0.1", std::to_string(port));
    Peer peer(port);
    TempDir cache;
    ASSERT_TRUE(configured(peer, program, page, 400, 300, cache));
    ASSERT_TRUE(peer.send_client_start());
    const std::optional<std::string> call = peer.read();
    ASSERT_TRUE(call && call->find("\"function_name\":\"wait\"") != std::string::npos) << program.log();
    peer.close();
    EXPECT_EQ(program.wait_exit(), 0) << program.log();
    EXPECT_FALSE(program.signaled());
}

// A local call belongs after ClientStart: one during the configuration is not served, and the
// exchange goes on with the next Config.
TEST(ProgramEntryTest, ALocalCallBeforeClientStartIsNotServed)
{
    const unsigned port = free_port();
    Program program("127.0.0.1", std::to_string(port));
    Peer peer(port);
    TempDir cache;
    ASSERT_TRUE(configured(peer, program, "about:blank", 400, 300, cache));
    ASSERT_TRUE(peer.send(id_callback, "{\"function_name\":\"http_request\",\"argument\":\"GET|http://127.0.0.1:9/\"}"));
    // The next message the program sends is the answer to this Config, not one to the local call.
    EXPECT_TRUE(configured(peer, program, "about:blank", 500, 300, cache));
    peer.close();
    EXPECT_EQ(program.wait_exit(), kExitNoClient) << program.log();
    EXPECT_EQ(program.log().find("windowDidLoad"), std::string::npos);
}

// A display that accepts the program's connection and never answers holds GTK's initialisation for
// good. The host is served all the same: its connection and configuration do not wait for GTK. The
// program runs with a 1 ns timer slack.
TEST(ProgramEntryTest, TheHostIsConfiguredWhileGtkWaitsForTheDisplayAndTheTimerSlackIsFine)
{
    // An X display on TCP: display n listens on port 6000 + n.
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(silent, 4), 0);
    ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int display = ntohs(address.sin_port) - 6000;
    ASSERT_GT(display, 0);

    const unsigned port = free_port();
    Program program("127.0.0.1", std::to_string(port),
                    {{"DISPLAY", "127.0.0.1:" + std::to_string(display)}, {"WAYLAND_DISPLAY", ""}});
    Peer peer(port, std::chrono::seconds(30));
    TempDir cache;
    EXPECT_TRUE(configured(peer, program, "about:blank", 400, 300, cache));

    // The main thread's, which every later thread inherits; reading another process's slack needs
    // CAP_SYS_NICE, which an ordinary user lacks.
    std::ifstream slack("/proc/" + std::to_string(program.pid()) + "/timerslack_ns");
    unsigned long value = 0;
    if (slack >> value)
        EXPECT_EQ(value, 1u);
    else
        std::printf("the program's timer slack is not readable here (no CAP_SYS_NICE)\n");
    ::close(silent);
}

// Without a display the engine cannot start: the program says so and ends instead of waiting in a
// message loop that no window will ever end.
TEST(ProgramEntryTest, AnEngineThatCannotStartEndsTheProgram)
{
    const unsigned port = free_port();
    Program program("127.0.0.1", std::to_string(port), {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    Peer peer(port);
    TempDir cache;
    ASSERT_TRUE(configured(peer, program, "about:blank", 400, 300, cache));
    ASSERT_TRUE(peer.send_client_start());
    EXPECT_EQ(program.wait_exit(), 4) << program.log();
    EXPECT_NE(program.log().find("start: CefInitialize failed. Ending the program."), std::string::npos)
        << program.log();
    EXPECT_TRUE(peer.wait_closed());
}

// A bundle without the sub-process module: pages would run without the program's render side,
// so the engine refuses to start and the program ends.
TEST(ProgramEntryTest, AMissingSubProcessModuleEndsTheProgram)
{
    const std::filesystem::path program_path = TAVRIN_PROGRAM;
    const std::filesystem::path bundle = program_path.parent_path().parent_path().parent_path();
    TempDir copy;
    // Hard links: the copy costs no space, and removing its module leaves the build's alone.
    const std::string command = "cp -al '" + bundle.string() + "' '" + copy.path + "/tavrin.app'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::filesystem::path module =
        copy.path + "/tavrin.app/Contents/Frameworks/tavrin Helper.app/Contents/MacOS/libtavrin-helper.so";
    ASSERT_TRUE(std::filesystem::remove(module));

    const unsigned port = free_port();
    Program program("127.0.0.1", std::to_string(port), {}, copy.path + "/tavrin.app/Contents/MacOS/tavrin");
    Peer peer(port);
    TempDir cache;
    ASSERT_TRUE(configured(peer, program, "about:blank", 400, 300, cache));
    ASSERT_TRUE(peer.send_client_start());
    EXPECT_EQ(program.wait_exit(), 4) << program.log();
    const std::string log = program.log();
    EXPECT_NE(log.find("ERROR: CefInitialize: the sub-process module "), std::string::npos) << log;
    EXPECT_NE(log.find("start: CefInitialize failed. Ending the program."), std::string::npos) << log;
}

struct BoundCase {
    const char* name;
    bool connect;
    const char* line;
};

class WaitBoundTest : public ::testing::TestWithParam<BoundCase> {};

TEST_P(WaitBoundTest, TheProgramEndsWhenNoClientStartsInTime)
{
    const unsigned port = free_port();
    Program program("127.0.0.1", std::to_string(port), {{"TAVRIN_CLIENT_WAIT_SECONDS", "2"}});
    std::optional<Peer> peer;
    if (GetParam().connect) {
        peer.emplace(port);
        TempDir cache;
        ASSERT_TRUE(configured(*peer, program, "about:blank", 400, 300, cache));
    }
    EXPECT_EQ(program.wait_exit(), kExitNoClient) << program.log();
    EXPECT_NE(program.log().find(GetParam().line), std::string::npos) << program.log();
    if (peer) {
        EXPECT_TRUE(peer->wait_closed());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bound, WaitBoundTest,
    ::testing::Values(BoundCase{"NoClient", false, "accept: No client connected within 2000 ms"},
                      BoundCase{"NoClientStart", true, "accept: No ClientStart from the client within 2000 ms"}),
    [](const ::testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

struct SizeCase {
    const char* name;
    int width;
    int height;
};

class AbsurdSizeTest : public ::testing::TestWithParam<SizeCase> {};

// The page closes the window only once it shows at least 100 by 100 pixels and the whole window
// is on the screen.
TEST_P(AbsurdSizeTest, OpensAUsableWindow)
{
    const unsigned port = free_port();
    Program program("127.0.0.1", std::to_string(port));
    Peer peer(port);
    TempDir cache;
    ASSERT_TRUE(configured(peer, program, kFittingPage, GetParam().width, GetParam().height, cache));
    ASSERT_TRUE(peer.send_client_start());
    EXPECT_EQ(program.wait_exit(), 0) << program.log();
    EXPECT_NE(program.log().find("used in place of"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Sizes, AbsurdSizeTest,
                         ::testing::Values(SizeCase{"Negative", -400, -300}, SizeCase{"Zero", 0, 0},
                                           SizeCase{"Huge", 100000, 100000}, SizeCase{"Mixed", -1, 100000},
                                           SizeCase{"Tiny", 3, 2}, SizeCase{"Largest", 2147483647, 2147483647},
                                           SizeCase{"LargerThanTheScreen", 3000, 2000}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// A Config whose sizes are no numbers is answered; the window then has the default size.
TEST(ProgramEntryTest, AConfigWithSizesThatAreNoNumbersIsAnswered)
{
    const unsigned port = free_port();
    Program program("127.0.0.1", std::to_string(port));
    Peer peer(port);
    ASSERT_TRUE(peer.connected());
    TempDir cache;
    ASSERT_TRUE(peer.send(id_config, "{\"url\":\"" + kFittingPage + "\",\"cache_path\":\"" +
                                                         cache.path + "\",\"width\":\"abc\",\"heigth\":\"99999999999\"}"));
    EXPECT_TRUE(is_ack(peer.read())) << program.log();
    ASSERT_TRUE(peer.send_client_start());
    EXPECT_EQ(program.wait_exit(), 0) << program.log();
    EXPECT_NE(program.log().find("content size 400x400 used in place of 0x0"), std::string::npos) << program.log();
}

// Bodies that are no Config the program can take: none may crash it; it either goes on with the
// exchange or ends it, and ends when the link goes.
TEST(ProgramEntryTest, MalformedConfigBodiesDoNotCrashTheProgram)
{
    const std::string config = id_config;
    const std::vector<std::string> bodies = {
        "not json at all",
        "{\"id\":\"" + config + "\"",
        "{\"id\":\"" + config + "\",\"data\":\"x\"}\n",
        "{\"id\":\"" + config + "\",\"data\":{\"url\":{\"a\":\"b\"},\"cache_path\":\"/tmp\",\"width\":\"1\",\"heigth\":\"2\"}}\n",
        "{\"id\":\"" + config + "\",\"data\":{\"url\":\"u\",\"cache_path\":\"/tmp\",\"width\":\"abc\",\"heigth\":\"2\"}}\n",
        "{\"id\":\"" + config + "\",\"data\":{\"url\":\"u\",\"cache_path\":\"/tmp\",\"width\":\"99999999999999999999\",\"heigth\":\"2\"}}\n",
        "{\"id\":\"" + config + "\",\"data\":{\"url\":\"u\"}}\n",
        "{\"id\":\"" + config + "\",\"data\":" + std::string(20000, '[') + std::string(20000, ']') + "}\n",
        "{\"id\":\"" + config + "\",\"data\":{\"url\":\"" + std::string(1 << 20, 'u') +
            "\",\"cache_path\":\"/tmp\",\"width\":\"1\",\"heigth\":\"2\"}}\n",
    };
    for (size_t i = 0; i < bodies.size(); ++i) {
        SCOPED_TRACE("body " + std::to_string(i));
        const unsigned port = free_port();
        Program program("127.0.0.1", std::to_string(port));
        {
            Peer peer(port);
            ASSERT_TRUE(peer.connected());
            ASSERT_TRUE(peer.send_body(bodies[i]));
            // A program that went on with the exchange still answers a good Config.
            TempDir cache;
            peer.send_config("about:blank", 400, 300, cache.path);
            peer.read(std::chrono::seconds(10));
        }
        const auto status = program.wait_exit();
        ASSERT_TRUE(status.has_value()) << program.log();
        EXPECT_FALSE(program.signaled()) << program.log();
        EXPECT_TRUE(*status == 0 || *status == kExitNoClient) << *status << "\n" << program.log();
    }
}

// Any peer may connect first: a Config body of more values than the reader takes is refused as an
// unparsable one is, before it costs memory, and the program ends without a client.
TEST(ProgramEntryTest, ABodyPastTheValueBoundClosesTheLinkBeforeClientStart)
{
    const std::string elements = tavrin::test::number_list(formatter::resolver::formatter::JSON::max_values);
    const std::string body = "{\"id\":\"" + std::string(id_config) +
                             "\",\"data\":{\"url\":\"about:blank\",\"cache_path\":\"/tmp\",\"width\":\"400\","
                             "\"heigth\":\"300\",\"pad\":[" + elements + "]}}\n";
    const unsigned port = free_port();
    Program program("127.0.0.1", std::to_string(port));
    Peer peer(port);
    ASSERT_TRUE(peer.connected());
    ASSERT_TRUE(peer.send_body(body));
    EXPECT_EQ(peer.read(), std::nullopt) << "the Config was answered";
    EXPECT_EQ(program.wait_exit(), kExitNoClient) << program.log();
    EXPECT_FALSE(program.signaled());
}

// Runs the plain sub-process entry with `args`; its exit code as a signed byte.
int run_sub_process_entry(const std::vector<std::string>& args)
{
    std::vector<std::string> texts{TAVRIN_SUB_PROCESS};
    texts.insert(texts.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? static_cast<signed char>(WEXITSTATUS(status)) : -1000;
}

TEST(SubProcessEntryTest, WithoutAProcessTypeReturnsANegativeValue)
{
    EXPECT_LT(run_sub_process_entry({}), 0);
    EXPECT_LT(run_sub_process_entry({"--some-switch"}), 0);
    // A renderer outside a web process has nothing to run: a failure, not a browser process.
    EXPECT_EQ(run_sub_process_entry({"--type=renderer"}), 1);
}

} // namespace
} // namespace tavrin_test
