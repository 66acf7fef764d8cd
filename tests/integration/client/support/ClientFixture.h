#pragma once

#include "tavrin/client_capi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

/// Starts the stand-in program through the C interface and reads what it reports.
/// Each test gets its own report file and, unless it asks for one, a port the library picks.
class ClientFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Sets the stand-in's script (actions after ClientStart) and mode for the next start.
    void script(const std::string& actions, const std::string& mode = "normal");
    /// tavrin_init with the stand-in and tavrin_start for 127.0.0.1 and `port`.
    int start(int port = 0, const std::string& address = "127.0.0.1");
    /// start(), connection_connect, both expected to succeed.
    void start_and_connect();
    /// start_and_connect(), settings with an absolute cache path, transaction_start.
    void start_transaction(remote_callback_t remote, error_callback_t error);

    /// local_callback on the fixture's connection for `name` and `argument`, answering into a
    /// freshly initialised `response`.
    int call(const char* name, const char* argument, local_callback_response_t& response);

    /// The stand-in's report lines so far.
    std::vector<std::string> report() const;
    /// Waits (bounded) until a report line starts with `prefix`; that line or nothing.
    std::optional<std::string> wait_for_report(const std::string& prefix,
                                               std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    /// The stand-in's process id, from its report.
    int standin_pid() const;

    tavrin_handle_t handle = nullptr;
    connection_t connection{};
    transaction_t transaction{};
    std::string report_path;
    /// Start-up semaphore names of the programs started, removed at the end of the test.
    std::vector<std::string> startup_names;
};

/// A local-call request for `name` and `argument` (not copied: it must outlive the call).
local_callback_request_t request_for(const char* name, const char* argument);
/// Settings the stand-in accepts: the example's start page, an absolute cache path, 800 x 600.
settings_t accepted_settings();

/// Whether a process with this id still exists (zombies count as gone to the caller only
/// after they were reaped).
bool process_exists(int pid);
/// Number of threads of the calling process.
int thread_count();
