#pragma once

#include "lib/thread/State.h"
#include "lib/thread/TaskStateEnum.h"

namespace lib {
namespace thread {

/// An abstract unit of work that runs once.
class Task {
public:
    Task() = default;
    virtual ~Task() = default;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    /// The body; runs on a worker thread and may block until stop().
    virtual void start() = 0;
    /// Asks a running start() to return; called from another thread.
    virtual void stop() = 0;

    /// CREATED when made, RUNNING once assigned, FINISHED after it ran or was stopped.
    State<TaskStateEnum> state{CREATED};
};

} // namespace thread
} // namespace lib
