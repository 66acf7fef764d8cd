// The host program launcher through the C interface: port choice, start arguments, missing or
// unusable executables, and waiting for, killing and reaping the program.
#include "ClientFixture.h"

#include "LocalHttpServer.h"

#include <fcntl.h>
#include <semaphore.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <signal.h>
#include <cstdio>
#include <unistd.h>

#include <fstream>
#include <linux/capability.h>
#include <sched.h>
#include <string>
#include <sys/syscall.h>

using Launcher = ClientFixture;

namespace {
std::string args_line(const std::string& port)
{
    return std::string("args 4 [") + TAVRIN_STANDIN_PATH + "] [127.0.0.1] [" + port + "] []";
}
} // namespace

TEST_F(Launcher, PortZeroIsChosenWrittenBackAndPassedInDecimal)
{
    ASSERT_EQ(start(0), TAVRIN_START_OK);
    EXPECT_GE(connection.port, 1025);
    EXPECT_LE(connection.port, 29999);
    const auto args = wait_for_report("args ");
    ASSERT_TRUE(args);
    EXPECT_EQ(*args, args_line(std::to_string(connection.port)));
    EXPECT_EQ(connection_connect(&connection), CONNECTION_CONNECT_OK);
}

TEST_F(Launcher, PortAbove16BitsUsesItsLowBitsAndIsLeftAsItWas)
{
    ASSERT_EQ(start(70000), TAVRIN_START_OK);
    EXPECT_EQ(connection.port, 70000);
    const auto args = wait_for_report("args ");
    ASSERT_TRUE(args);
    EXPECT_EQ(*args, args_line("4464"));
    // The connection uses the same low 16 bits.
    EXPECT_EQ(connection_connect(&connection), CONNECTION_CONNECT_OK);
}

// Ports whose low 16 bits are 0 ask for a chosen port like 0 itself; the program is never
// started on port 0, and a start that reports failure leaves no program running.
class LauncherZeroLowBits : public ClientFixture, public ::testing::WithParamInterface<int32_t> {};

TEST_P(LauncherZeroLowBits, PortIsChosenAndWrittenBack)
{
    const int status = start(GetParam());
    const int pid = standin_pid();
    if (status != TAVRIN_START_OK) {
        EXPECT_FALSE(process_exists(pid)) << "a failed start left its program running";
    }
    ASSERT_EQ(status, TAVRIN_START_OK);
    EXPECT_GE(connection.port, 1025);
    EXPECT_LE(connection.port, 29999);
    EXPECT_EQ(wait_for_report("args "), args_line(std::to_string(connection.port)));
    EXPECT_EQ(connection_connect(&connection), CONNECTION_CONNECT_OK);
}

INSTANTIATE_TEST_SUITE_P(Ports, LauncherZeroLowBits, ::testing::Values(65536, 131072, -65536));

namespace {

/// A port that was free a moment ago, drawn by the system.
int free_port() { return tavrin::test::LocalHttpServer::unused_port(); }

} // namespace

TEST_F(Launcher, StaleStartUpSignalOfThePortIsRemovedBeforeTheProgramStarts)
{
    // A program killed after it signalled left the name posted.
    const int port = free_port();
    const std::string name = "/tavrin127l0l0l1" + std::to_string(port);
    startup_names.push_back(name);
    sem_t* stale = sem_open(name.c_str(), O_CREAT, 0644, 1);
    ASSERT_NE(stale, SEM_FAILED);
    sem_close(stale);

    // The new program holds its own start-up back until the gate opens, so whatever signal
    // exists now can only be the stale one.
    const std::string gate = report_path + ".gate";
    setenv("TAVRIN_STANDIN_GATE", gate.c_str(), 1);
    ASSERT_EQ(start(port), TAVRIN_START_OK);
    errno = 0;
    sem_t* left = sem_open(name.c_str(), 0);
    EXPECT_EQ(left, SEM_FAILED) << "the stale signal is still there";
    EXPECT_EQ(errno, ENOENT);
    if (left != SEM_FAILED)
        sem_close(left);

    std::ofstream{gate};
    EXPECT_EQ(connection_connect(&connection), CONNECTION_CONNECT_OK);
    EXPECT_TRUE(wait_for_report("gate open"));
    std::remove(gate.c_str());
}

TEST_F(Launcher, UnusableExecutables)
{
    struct Case {
        const char* path;
        int status;
    };
    const std::string directory = "/tmp/tavrin-launcher-dir-" + std::to_string(getpid());
    mkdir(directory.c_str(), 0755);
    const Case cases[] = {
        {"/nonexistent/tavrin", TAVRIN_START_NOT_STARTED},
        // A directory passes the existence test; the system then refuses to execute it.
        {directory.c_str(), TAVRIN_START_SPAWN_FAILED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        tavrin_handle_t launcher = nullptr;
        tavrin_init(&launcher, c.path);
        ASSERT_NE(launcher, nullptr);
        connection_t target;
        connection_init(&target);
        std::snprintf(target.address, sizeof(target.address), "127.0.0.1");
        target.port = 0;
        EXPECT_EQ(tavrin_start(&launcher, &target), c.status);
        EXPECT_EQ(target.port, 0);
        tavrin_wait(&launcher); // nothing runs: returns at once
        tavrin_destroy(&launcher);
        EXPECT_EQ(launcher, nullptr);
    }
    rmdir(directory.c_str());
}

TEST_F(Launcher, WaitAndTerminateWithoutProgramReturnAtOnce)
{
    tavrin_init(&handle, TAVRIN_STANDIN_PATH);
    tavrin_wait(&handle);
    tavrin_terminate(&handle);
    tavrin_wait(&handle);
    tavrin_destroy(&handle);
    EXPECT_EQ(handle, nullptr);
    tavrin_destroy(&handle); // already NULL: nothing
    tavrin_destroy(nullptr);
    tavrin_wait(nullptr);
    tavrin_terminate(nullptr);
    EXPECT_EQ(tavrin_start(nullptr, &connection), TAVRIN_START_NOT_STARTED);
}

TEST_F(Launcher, TerminateKillsAndReapsThenWaitReturnsAtOnce)
{
    ASSERT_EQ(start(), TAVRIN_START_OK);
    const int pid = standin_pid();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(process_exists(pid));
    tavrin_terminate(&handle);
    EXPECT_FALSE(process_exists(pid));
    tavrin_wait(&handle);
    tavrin_terminate(&handle);
}

TEST_F(Launcher, WaitReturnsWhenTheProgramEnds)
{
    // The stand-in ends after the link closes: connect, then disconnect.
    ASSERT_EQ(start(), TAVRIN_START_OK);
    const int pid = standin_pid();
    ASSERT_EQ(connection_connect(&connection), CONNECTION_CONNECT_OK);
    EXPECT_EQ(connection_disconnect(&connection), CONNECTION_DISCONNECT_OK);
    tavrin_wait(&handle);
    EXPECT_FALSE(process_exists(pid));
}

TEST_F(Launcher, DestroyKillsARunningProgram)
{
    ASSERT_EQ(start(), TAVRIN_START_OK);
    const int pid = standin_pid();
    ASSERT_TRUE(process_exists(pid));
    tavrin_destroy(&handle);
    EXPECT_EQ(handle, nullptr);
    EXPECT_FALSE(process_exists(pid));
}

TEST_F(Launcher, SecondStartReplacesTheTrackedProgramWithoutStoppingTheFirst)
{
    ASSERT_EQ(start(), TAVRIN_START_OK);
    const int first = standin_pid();
    ASSERT_GT(first, 0);
    std::remove(report_path.c_str());
    ASSERT_EQ(start(0), TAVRIN_START_OK);
    const int second = standin_pid();
    ASSERT_GT(second, 0);
    ASSERT_NE(first, second);
    tavrin_terminate(&handle);
    EXPECT_FALSE(process_exists(second));
    EXPECT_TRUE(process_exists(first));
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
}

namespace {

// In a network namespace of its own, with every port below 30000 privileged and the right to
// bind privileged ports dropped, each candidate of the picker is refused.
bool refuse_every_candidate()
{
    if (unshare(CLONE_NEWNET) != 0)
        return false;
    std::ofstream("/proc/sys/net/ipv4/ip_unprivileged_port_start") << 30000;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    data[CAP_NET_BIND_SERVICE / 32].effective &= ~(1U << (CAP_NET_BIND_SERVICE % 32));
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace

TEST_F(Launcher, NoFreePortWhenEveryCandidateIsRefused)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!refuse_every_candidate())
            _exit(77);
        tavrin_handle_t launcher = nullptr;
        tavrin_init(&launcher, TAVRIN_STANDIN_PATH);
        connection_t target;
        connection_init(&target);
        std::snprintf(target.address, sizeof(target.address), "127.0.0.1");
        const int status = tavrin_start(&launcher, &target);
        tavrin_destroy(&launcher);
        _exit(status == TAVRIN_START_NO_PORT && target.port == 0 ? 0 : 10 + status);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no network namespace or capabilities to drop here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "tavrin_start gave " << WEXITSTATUS(status) - 10;
}
