#pragma once

#include "lib/thread/Thread.h"
#include "lib/thread/ThreadStateEnum.h"

#include <list>
#include <memory>
#include <mutex>

namespace lib {
namespace thread {

/// A fixed number of workers, created on first use and recreated after release().
class ThreadPool {
public:
    /// A pool of `size` workers; nothing is created yet.
    explicit ThreadPool(int size);
    /// Drops the references only: workers not released stay alive and idle.
    virtual ~ThreadPool() = default;
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    /// The first worker in the given state (creating the workers if there are none), or empty.
    std::shared_ptr<Thread> find_thread(ThreadStateEnum state);
    /// Stops and joins every worker and empties the pool.
    void release();

private:
    std::list<std::shared_ptr<Thread>> threads;
    int size;
    std::mutex mutex;
};

} // namespace thread
} // namespace lib
