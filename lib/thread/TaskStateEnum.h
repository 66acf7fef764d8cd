#pragma once

namespace lib {
namespace thread {

/// Life of a task; it only moves forward.
enum TaskStateEnum {
    CREATED = 1,
    RUNNING = 2,
    FINISHED = 3,
};

} // namespace thread
} // namespace lib
