#pragma once
/// The real program as a child process, and a scripted client peer on a real loopback link.

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "standin/WireIds.h"

namespace tavrin_test {

/// Every wait of these tests ends after this long (the machine may be loaded).
constexpr std::chrono::seconds kWait{90};

/// A port that was free on 127.0.0.1 a moment ago.
unsigned free_port();

// The transaction ids of the wire protocol, as the client library's stand-in has them.
using standin::id_callback;
using standin::id_config;
using standin::id_start;

/// The program started with (path, address, port text, ""), its working directory the build
/// directory (where resources/ is), standard output and error into a log file.
class Program {
public:
    Program(const std::string& address, const std::string& port,
            const std::map<std::string, std::string>& environment = {},
            const std::string& executable = TAVRIN_PROGRAM);
    /// Kills the program if it still runs.
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    /// The exit status once the program has ended within `limit`; nothing if it still runs.
    std::optional<int> wait_exit(std::chrono::seconds limit = kWait);
    /// True when the program ended through a signal (a crash).
    bool signaled() const { return by_signal; }
    /// What the program has written so far.
    std::string log() const;
    /// Waits until the log holds `text`.
    bool wait_log(const std::string& text, std::chrono::seconds limit = kWait) const;
    /// Open file descriptors of the running program.
    int descriptor_count() const;
    pid_t pid() const { return child; }

private:
    pid_t child = -1;
    std::string log_path;
    bool ended = false;
    bool by_signal = false;
    int status = 0;
};

/// A client peer on one TCP connection to 127.0.0.1: length-framed messages, bounded reads.
class Peer {
public:
    /// Connects, retrying until `limit` (the program posts its semaphore before it listens).
    explicit Peer(unsigned port, std::chrono::seconds limit = kWait);
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    bool connected() const { return fd >= 0; }
    /// Sends one body.
    bool send_body(const std::string& body);
    /// Sends {"id": id, "data": data} (data is JSON text).
    bool send(const std::string& id, const std::string& data);
    /// A Config request.
    bool send_config(const std::string& url, int width, int height, const std::string& cache_path);
    /// The ClientStart request.
    bool send_client_start();
    /// The next body; nothing when the link ended or `limit` passed.
    std::optional<std::string> read(std::chrono::seconds limit = kWait);
    /// True when the program closes the link within `limit` (bodies before the end are skipped).
    bool wait_closed(std::chrono::seconds limit = kWait);
    void close();

private:
    bool read_exact(char* out, size_t length, std::chrono::steady_clock::time_point deadline, bool& timed_out);
    int fd = -1;
};

} // namespace tavrin_test
