#include "protocol/Starter.h"

#include <cerrno>
#include <string>
#include <vector>

#include <sys/types.h>
#include <sys/wait.h>

#include <boost/filesystem/operations.hpp>
#include <boost/process/args.hpp>
#include <boost/process/exe.hpp>

#include <boost/interprocess/sync/named_semaphore.hpp>

#include "lib/log/Log.h"
#include "lib/net/tcp/Helper.h"
#include "protocol/StartupSync.h"

namespace zeph {
namespace protocol {

Starter::Starter(const std::string& path) : path(path) {}

namespace {

// A program killed after it signalled its start leaves the signal's name posted, and the next
// connection_connect to that address and port would return from its wait at once, while the new
// program is still starting. The name goes before the new program starts, so the program makes
// a fresh one and the wait lasts until the new program has signalled.
void remove_stale_startup_signal(const std::string& address, unsigned short port)
{
    const std::string name = StartupSync::make_name(address, port);
    if (boost::interprocess::named_semaphore::remove(name.c_str()))
        lib::log::Log::log(lib::log::Log::INFO, "%s: Removed a stale start-up signal '%s'", "start", name.c_str());
}

// Boost.Process sends SIGKILL and then only polls once for the end, which leaves a zombie
// behind when the program has not died yet; this waits for the end as a kill must.
void reap(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) == -1 && errno == EINTR) {
    }
}

} // namespace

Starter::~Starter()
{
    try {
        if (child.valid() && child.joinable() && child.running())
            terminate();
    } catch (...) {
        // Nothing raised here reaches the host application.
    }
}

unsigned short Starter::start(const std::string& address)
{
    // Candidates 0 to 1024 are drawn again: 0 always binds and the low ports are the system's.
    unsigned short port = 0;
    do {
        port = lib::net::tcp::Helper::get_random_available_port();
    } while (port <= 1024);
    return start(address, port);
}

unsigned short Starter::start(const std::string& address, unsigned short port)
{
    std::lock_guard<std::mutex> lock(mutex);
    remove_stale_startup_signal(address, port);

    boost::system::error_code error;
    const auto status = boost::filesystem::status(path, error);
    if (error) {
        lib::log::Log::log(lib::log::Log::INFO, "%s: Error while checkong Tavrin executable '%s'", "start",
                           path.c_str());
        return 0;
    }
    if (status.type() == boost::filesystem::file_not_found || status.type() == boost::filesystem::status_error) {
        lib::log::Log::log(lib::log::Log::INFO, "%s: Tavrin executable '%s' not found", "start", path.c_str());
        return 0;
    }

    // No shell and no PATH search: the path is executed as given, with exactly these arguments
    // after it; environment, working directory and standard streams are inherited.
    const std::vector<std::string> arguments{address, std::to_string(port), std::string()};
    boost::process::child started(boost::process::exe = path, boost::process::args = arguments);
    // Move assignment drops the earlier program's handle without killing it: that program
    // keeps running and is no longer tracked.
    child = std::move(started);

    if (!child.running()) {
        lib::log::Log::log(lib::log::Log::INFO, "%s: Cannot start the Tavrin process", "start");
        return 0;
    }
    lib::log::Log::log(lib::log::Log::INFO, "%s: Tavrin process started", "start");
    return port;
}

void Starter::terminate()
{
    const bool runs = child.running();
    const pid_t pid = child.id();
    child.terminate();
    if (runs)
        reap(pid);
}

void Starter::wait()
{
    child.wait();
}

bool Starter::wait_for(const std::chrono::milliseconds& timeout)
{
    return child.wait_for(timeout);
}

} // namespace protocol
} // namespace zeph
