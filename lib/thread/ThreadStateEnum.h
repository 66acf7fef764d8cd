#pragma once

namespace lib {
namespace thread {

/// Life of a worker thread; IDLE may always be set again.
enum ThreadStateEnum {
    IDLE = 1,
    BUSY = 2,
    STOPPED = 3,
};

} // namespace thread
} // namespace lib
