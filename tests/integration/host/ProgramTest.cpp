// The real program `tavrin` under a private display, driven by a scripted client peer over a
// real loopback link: its arguments, the configuration exchange, the wait bound, further clients,
// bad input, and the sub-process entry.

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "protocol/StartupSync.h"

namespace tavrin_test {
namespace {

// Exit code of the program when no configured client drives it.
constexpr int kExitNoClient = 3;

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
