#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/interprocess/sync/named_semaphore.hpp>

#include "protocol/StartupSync.h"

using zeph::protocol::StartupSync;

namespace {

namespace bip = boost::interprocess;

// A port of its own for each test run, so that parallel runs never share a semaphore name.
unsigned int unique_port(unsigned int offset) {
    return 30000u + static_cast<unsigned int>(getpid() % 10000) * 10u + offset;
}

bool name_exists(const std::string& name) {
    try {
        bip::named_semaphore probe(bip::open_only, name.c_str());
        return true;
    } catch (const bip::interprocess_exception&) {
        return false;
    }
}

// Runs `body` in a child process; its result becomes the child's exit code.
pid_t spawn(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 100;
        try {
            code = body();
        } catch (...) {
        }
        _exit(code);
    }
    return pid;
}

// Exit code of the child, or -1 when it did not end within `limit` (it is then killed).
int reap(pid_t pid, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// Waits (bounded) until the process `pid` is asleep in the kernel ("S" in /proc/<pid>/stat).
bool asleep(pid_t pid) {
    for (int i = 0; i < 3000; ++i) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const auto close = text.rfind(')');
        if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'S') {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

struct NameCase {
    std::string address;
    unsigned int port;
    std::string expected;
};

} // namespace

TEST(StartupSyncName, IsBuiltFromAddressAndPort) {
    const NameCase cases[] = {
        {"127.0.0.1", 5000, "tavrin127l0l0l15000"},
        {"127.0.0.1", 29999, "tavrin127l0l0l129999"},
        {"10.0.0.1", 0, "tavrin10l0l0l10"},
        {"", 7, "tavrin7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StartupSync::make_name(c.address, c.port), c.expected) << c.address;
    }
    StartupSync sync("127.0.0.1", unique_port(0));
    EXPECT_EQ(sync.get_name(), StartupSync::make_name("127.0.0.1", unique_port(0)));
}

TEST(StartupSync, CreatesTheSemaphoreWithCountZeroAndMode0600) {
    const mode_t previous = umask(022);
    {
        StartupSync sync("127.0.0.1", unique_port(1));
        ASSERT_TRUE(sync.is_valid());
        struct stat info {};
        ASSERT_EQ(stat(("/dev/shm/sem." + sync.get_name()).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);

        bip::named_semaphore same(bip::open_only, sync.get_name().c_str());
        EXPECT_FALSE(same.try_wait()) << "a new semaphore starts at count 0";
    }
    umask(previous);
}

TEST(StartupSync, ClientWaitingFirstIsReleasedByTheProgramsPost) {
    const unsigned int port = unique_port(2);
    const std::string name = StartupSync::make_name("127.0.0.1", port);
    bip::named_semaphore::remove(name.c_str());

    // The client tells over a pipe that it has made the name and goes straight into its wait;
    // once it is asleep after that, it is blocked in the wait.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t client = spawn([port, &ready] {
        StartupSync sync("127.0.0.1", port);
        const char made = sync.is_valid() ? 'y' : 'n';
        if (write(ready[1], &made, 1) != 1) {
            return 101;
        }
        return sync.wait();
    });
    ASSERT_GT(client, 0);
    close(ready[1]);
    char made = 0;
    ASSERT_EQ(read(ready[0], &made, 1), 1);
    close(ready[0]);
    ASSERT_EQ(made, 'y');
    ASSERT_TRUE(name_exists(name)) << "the client came first and made the name";
    ASSERT_TRUE(asleep(client));

    StartupSync program("127.0.0.1", port);
    ASSERT_TRUE(program.is_valid());
    EXPECT_EQ(program.post(), StartupSync::DONE);
    EXPECT_EQ(reap(client, std::chrono::seconds(15)), StartupSync::POSTED);
    EXPECT_FALSE(name_exists(name)) << "the client removes the name right after its wait";
}

TEST(StartupSync, ProgramPostingFirstLeavesCountForOneClientOnly) {
    const unsigned int port = unique_port(3);
    const std::string name = StartupSync::make_name("127.0.0.1", port);
    bip::named_semaphore::remove(name.c_str());

    StartupSync program("127.0.0.1", port);
    ASSERT_EQ(program.post(), StartupSync::DONE);

    const auto client_wait = [port] {
        StartupSync sync("127.0.0.1", port);
        return sync.wait();
    };
    EXPECT_EQ(reap(spawn(client_wait), std::chrono::seconds(15)), StartupSync::POSTED);
    EXPECT_FALSE(name_exists(name));

    // The name is gone, so the next client creates a fresh semaphore that nobody posts.
    EXPECT_EQ(reap(spawn(client_wait), std::chrono::seconds(15)), StartupSync::TIMED_OUT);
    EXPECT_FALSE(name_exists(name));

    // The program's own semaphore outlives the removal of its name.
    EXPECT_EQ(program.post(), StartupSync::DONE);
}

TEST(StartupSync, RefusedNameLeavesTheObjectUnusable) {
    StartupSync sync(std::string(400, 'x'), unique_port(5));
    EXPECT_FALSE(sync.is_valid());
    EXPECT_EQ(sync.wait(), StartupSync::FAILED);
    EXPECT_EQ(sync.post(), StartupSync::FAILED);
}

TEST(StartupSync, DestructionRemovesTheName) {
    const unsigned int port = unique_port(6);
    std::string name;
    {
        StartupSync sync("127.0.0.1", port);
        name = sync.get_name();
        ASSERT_TRUE(name_exists(name));
    }
    EXPECT_FALSE(name_exists(name));
}
