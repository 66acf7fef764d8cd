#pragma once

#include "lib/thread/State.h"
#include "lib/thread/Task.h"
#include "lib/thread/ThreadStateEnum.h"

#include <boost/interprocess/sync/interprocess_semaphore.hpp>

#include <memory>
#include <mutex>
#include <thread>

namespace lib {
namespace thread {

/// One worker: runs one task at a time on its own operating-system thread, sleeping in between.
class Thread {
public:
    Thread();
    /// Stops the worker; does not join its thread.
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    /// Hands a task to this worker if it is IDLE; true when taken.
    bool assign_task(std::shared_ptr<Task> task);
    /// The worker loop; runs on the worker's own thread until stop().
    void start();
    /// True when this call stopped the worker, false when it was already stopped.
    bool stop();

    /// Id of the worker's operating-system thread (set by ThreadSolver::acquire).
    std::thread::id native_id;
    /// The last task assigned; kept after it finished.
    std::shared_ptr<Task> task;
    /// IDLE, BUSY or STOPPED; readable without a lock.
    State<ThreadStateEnum> state{IDLE};

private:
    boost::interprocess::interprocess_semaphore wake_up{0};
    std::mutex mutex;
};

} // namespace thread
} // namespace lib
