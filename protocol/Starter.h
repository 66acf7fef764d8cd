#pragma once

#include <chrono>
#include <mutex>
#include <string>

#include <boost/process/child.hpp>

namespace zeph {
namespace protocol {

/// Launcher of one browser host program, held by the host application through a
/// `tavrin_handle_t`. Every operation runs on the caller's thread.
class Starter {
public:
    /// A launcher for the executable at `path`; no program is started yet.
    explicit Starter(const std::string& path);
    Starter(const Starter&) = delete;
    Starter& operator=(const Starter&) = delete;
    /// Kills and reaps a program that still runs.
    virtual ~Starter();

    /// Starts the program for `address` and `port`; the port when it runs afterwards, else 0.
    /// A start-up signal left by an earlier program on that address and port is removed first.
    /// A spawn failure raises boost::process::process_error.
    unsigned short start(const std::string& address, unsigned short port);
    /// Picks a free port (1025 to 29999), then as above. Raises
    /// lib::net::tcp::Helper::NoAvailablePort when no candidate is free.
    unsigned short start(const std::string& address);

    /// Kills the program with SIGKILL and reaps it; nothing when none runs.
    void terminate();
    /// Blocks until the program has ended; returns at once when none was started or it was terminated.
    void wait();
    /// Waits at most `timeout` for the program's end; true when it has ended.
    bool wait_for(const std::chrono::milliseconds& timeout);

private:
    /// The last program spawned by `start`.
    boost::process::child child;
    /// The executable, also the program's first argument.
    std::string path;
    /// Serialises `start` with an address and a port.
    std::mutex mutex;
};

} // namespace protocol
} // namespace zeph
