#include "lib/net/IOServiceTask.h"

#include "lib/log/Log.h"

#include <chrono>

namespace lib {
namespace net {

IOServiceTask::IOServiceTask() : work(boost::asio::make_work_guard(io_context)) {}

IOServiceTask::~IOServiceTask()
{
    work.reset();
}

void IOServiceTask::start()
{
    // The stop flag is cleared when a run ends, not when it begins: a stop() that arrives after
    // the task was handed to a worker but before start() runs still ends it, so a pool release
    // never waits on a loop that missed its stop.
    if (io_context.stopped()) {
        lib::log::Log::log(lib::log::Log::INFO, "%s: IOServiceTask restarted", "start");
        io_context.restart();
    }
    // A stopped io_context also ends the loop: a second thread running the same loop leaves it
    // together with the first one.
    while (!stop_flag.load() && !io_context.stopped()) {
        // The work guard keeps the loop from running dry, so an idle pass sleeps up to 1.01 s
        // instead of turning at full speed.
        io_context.run_one_until(std::chrono::steady_clock::now() + std::chrono::nanoseconds(1010000000));
    }
    while (io_context.poll() > 0) {
    }
    io_context.stop();
    stop_flag.store(false);
}

void IOServiceTask::stop()
{
    stop_flag.store(true);
    // Wakes a pass that is waiting for a handler, so start() returns at once.
    io_context.stop();
}

boost::asio::io_context& IOServiceTask::get_io_service()
{
    return io_context;
}

} // namespace net
} // namespace lib
