#pragma once

#include <chrono>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "browser/v8/AsyncCallbackTask.h"
#include "lib/thread/ThreadPool.h"

namespace zeph {
namespace browser {
namespace v8 {

/// Releases (stops and joins) thread pools on a thread of its own, so that the UI thread never
/// waits for a route that still runs on a pool's worker. A pool is joined as soon as its route has
/// returned, whatever the order in which the pools came. One per process, never destroyed.
class PoolReleaser {
public:
    /// The process's releaser; its thread starts on first use.
    static PoolReleaser& instance();

    /// Any thread: queues `pool` for release and returns at once. `last_task`, the task its worker
    /// was last given (stopped already, or empty), is waited for before the worker is joined.
    void release(std::shared_ptr<lib::thread::ThreadPool> pool, std::shared_ptr<AsyncCallbackTask> last_task);
    /// Any thread: waits until every queued pool has been released, at most `limit`; true when done.
    bool wait_idle(std::chrono::milliseconds limit);
    /// Any thread: the pools queued or being released (each still holds its worker thread).
    int held();

private:
    PoolReleaser();
    ~PoolReleaser() = delete;
    void run();

    std::mutex mutex;
    std::condition_variable changed;
    struct Item {
        std::shared_ptr<lib::thread::ThreadPool> pool;
        std::shared_ptr<AsyncCallbackTask> last_task;
        // Set once the task's route has returned (or when there was none to wait for).
        bool returned = false;
    };
    std::list<std::shared_ptr<Item>> queue;
    // Pools taken from the queue whose release has not returned yet.
    int releasing = 0;
    std::thread thread;
};

} // namespace v8
} // namespace browser
} // namespace zeph
