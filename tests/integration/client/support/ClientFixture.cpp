#include "ClientFixture.h"

#include <algorithm>
#include <atomic>
#include <semaphore.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <signal.h>
#include <thread>
#include <unistd.h>

namespace {
// Keeps report paths apart within one process, since the path holds the test's name but not its
// suite's.
std::atomic<int> counter{0};
}

void ClientFixture::SetUp()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Names of parameterised cases carry a '/', which a file name cannot.
    std::string name = info->name();
    std::replace(name.begin(), name.end(), '/', '-');
    report_path = std::string("/tmp/tavrin-client-") + std::to_string(getpid()) + "-" +
                  std::to_string(counter++) + "-" + name + ".log";
    std::remove(report_path.c_str());
    setenv("TAVRIN_STANDIN_REPORT", report_path.c_str(), 1);
    setenv("TAVRIN_STANDIN_REPLY_MS", "3000", 1);
    // The environment outlives a test, so a gate or Config script set by an earlier one is cleared
    // here.
    unsetenv("TAVRIN_STANDIN_GATE");
    unsetenv("TAVRIN_STANDIN_ON_CONFIG");
    script("");
    connection_init(&connection);
    transaction_init(&transaction);
}

void ClientFixture::TearDown()
{
    transaction_destroy(&transaction);
    connection_destroy(&connection);
    tavrin_terminate(&handle);
    tavrin_destroy(&handle);
    std::remove(report_path.c_str());
    // A program killed before anyone waited for its start-up signal leaves the signal's name
    // posted; a later test that draws the same port would otherwise find it at once.
    for (const auto& name : startup_names)
        sem_unlink(name.c_str());
    startup_names.clear();
}

void ClientFixture::script(const std::string& actions, const std::string& mode)
{
    setenv("TAVRIN_STANDIN_SCRIPT", actions.c_str(), 1);
    setenv("TAVRIN_STANDIN_MODE", mode.c_str(), 1);
}

int ClientFixture::start(int port, const std::string& address)
{
    // The handle is created on the first start only; a further start in the same test reuses it.
    if (!handle)
        tavrin_init(&handle, TAVRIN_STANDIN_PATH);
    std::snprintf(connection.address, sizeof(connection.address), "%s", address.c_str());
    connection.port = port;
    const int status = tavrin_start(&handle, &connection);
    std::string name = "/tavrin127.0.0.1" + std::to_string(static_cast<uint16_t>(connection.port));
    std::replace(name.begin(), name.end(), '.', 'l');
    startup_names.push_back(name);
    return status;
}

void ClientFixture::start_and_connect()
{
    ASSERT_EQ(start(), TAVRIN_START_OK);
    ASSERT_EQ(connection_connect(&connection), CONNECTION_CONNECT_OK);
    ASSERT_NE(connection.client, nullptr);
}

void ClientFixture::start_transaction(remote_callback_t remote, error_callback_t error)
{
    // A fatal assertion leaves only the function it is in, so the failure has to be checked for
    // here to stop this one too.
    ASSERT_NO_FATAL_FAILURE(start_and_connect());
    settings_t settings = accepted_settings();
    ASSERT_EQ(settings_send_to_browser(&connection, &settings), SETTINGS_ACK);
    // Set before transaction_start, since the script may send its first request as soon as
    // ClientStart arrives.
    transaction.remote_callback = remote;
    transaction.error_callback = error;
    ASSERT_EQ(transaction_start(&connection, &transaction), TRANSACTION_START_OK);
    ASSERT_NE(transaction.message, nullptr);
}

int ClientFixture::call(const char* name, const char* argument, local_callback_response_t& response)
{
    auto request = request_for(name, argument);
    local_callback_init(nullptr, &response);
    return local_callback(&connection, &request, &response);
}

local_callback_request_t request_for(const char* name, const char* argument)
{
    local_callback_request_t request;
    local_callback_init(&request, nullptr);
    std::snprintf(request.function_name, sizeof(request.function_name), "%s", name);
    request.argument = argument;
    return request;
}

settings_t accepted_settings()
{
    settings_t settings{};
    // The braces above zero every field not set here.
    std::snprintf(settings.url, sizeof(settings.url), "client:///resources/pages/index.html");
    std::snprintf(settings.cache_path, sizeof(settings.cache_path), "/tmp/tavrin-cache");
    settings.width = 800;
    settings.height = 600;
    return settings;
}

std::vector<std::string> ClientFixture::report() const
{
    std::vector<std::string> lines;
    std::ifstream in(report_path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::optional<std::string> ClientFixture::wait_for_report(const std::string& prefix,
                                                          std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The file is read afresh on each pass and looked through at least once, even with a zero
    // timeout; the earliest matching line wins.
    do {
        for (const auto& line : report())
            if (line.compare(0, prefix.size(), prefix) == 0)
                return line;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

int ClientFixture::standin_pid() const
{
    const auto line = wait_for_report("pid ");
    // Skips the four characters of "pid "; without such a line the result is -1, which
    // process_exists takes as no process.
    return line ? std::atoi(line->c_str() + 4) : -1;
}

bool process_exists(int pid)
{
    // Signal 0 only probes. Zero and negative ids would address groups of processes, and an error
    // other than ESRCH, such as EPERM, means the process is there.
    return pid > 0 && (kill(pid, 0) == 0 || errno != ESRCH);
}

int thread_count()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        // Each thread has one entry here; the dot test leaves out "." and "..". If the directory
        // cannot be opened the count stays 0.
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                ++count;
        closedir(dir);
    }
    return count;
}
