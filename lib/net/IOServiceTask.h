#pragma once

#include "lib/thread/Task.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <atomic>

namespace lib {
namespace net {

/// A task that owns one network event loop and runs its handlers until stop().
class IOServiceTask : public lib::thread::Task {
public:
    IOServiceTask();
    ~IOServiceTask() override;

    /// Runs the event loop on the calling thread until stop(); may be called again later.
    void start() override;
    /// Makes a running start() return; any thread, returns at once.
    void stop() override;

    /// The event loop that sockets and acceptors are made on.
    boost::asio::io_context& get_io_service();

private:
    boost::asio::io_context io_context;
    // Keeps the loop from running out of work, so it sleeps instead of spinning when idle and
    // services operations started later without a restart.
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work;
    std::atomic<bool> stop_flag{false};
};

} // namespace net
} // namespace lib
