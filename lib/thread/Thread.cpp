#include "lib/thread/Thread.h"

#include "lib/log/Log.h"

#include <exception>

namespace lib {
namespace thread {

Thread::Thread() = default;

Thread::~Thread()
{
    stop();
}

bool Thread::assign_task(std::shared_ptr<Task> next)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (state.get() != IDLE)
        return false;
    task = next;
    // Throws "Invalid state change" for a task that already ran; the worker then stays IDLE.
    task->state = RUNNING;
    state = BUSY;
    wake_up.post();
    return true;
}

void Thread::start()
{
    for (;;) {
        wake_up.wait();
        std::shared_ptr<Task> current;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (state.get() == STOPPED)
                return;
            state = BUSY;
            current = task;
            if (current)
                current->state = RUNNING;
        }
        if (current) {
            // A task's exception would otherwise end the process through std::terminate; the
            // worker logs it, counts the task as finished and stays usable.
            try {
                current->start();
            } catch (const std::exception& e) {
                lib::log::Log::log(lib::log::Log::ERROR, "%s: Task ended with an exception - %s", "start", e.what());
            } catch (...) {
                lib::log::Log::log(lib::log::Log::ERROR, "%s: Task ended with an unknown exception", "start");
            }
        }
        std::lock_guard<std::mutex> lock(mutex);
        if (current)
            current->state = FINISHED;
        if (state.get() == STOPPED)
            return;
        state = IDLE;
    }
}

bool Thread::stop()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (state.get() == STOPPED)
        return false;
    state = STOPPED;
    wake_up.post();
    if (task) {
        task->state = FINISHED;
        task->stop();
    }
    return true;
}

} // namespace thread
} // namespace lib
