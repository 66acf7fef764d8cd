#pragma once

#include "lib/thread/Task.h"
#include "lib/thread/ThreadPool.h"

#include <memory>

namespace lib {
namespace thread {

/// Hands tasks to idle workers of one pool.
class TaskAssigner {
public:
    /// Assigns to the workers of `pool`.
    explicit TaskAssigner(std::shared_ptr<ThreadPool> pool);
    /// Drops the reference to the pool; stops nothing.
    virtual ~TaskAssigner() = default;

    /// True when an idle worker took the task; false for an empty task or no idle worker.
    bool assign_task(std::shared_ptr<Task> task);
    /// The pool tasks go to.
    std::shared_ptr<ThreadPool> get_pool() const { return pool; }

private:
    std::shared_ptr<ThreadPool> pool;
};

} // namespace thread
} // namespace lib
