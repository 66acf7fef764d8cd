#pragma once

#include "lib/thread/Thread.h"

#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

namespace lib {
namespace thread {

/// Process-wide registry of every worker thread and the operating-system thread behind it.
class ThreadSolver {
public:
    using Map = std::unordered_map<std::thread::id, std::pair<std::thread*, std::shared_ptr<Thread>>>;

    /// Creates a worker and starts its operating-system thread.
    static std::shared_ptr<Thread> acquire();
    /// Stops, joins and forgets a worker; throws when it is not (or no longer) registered.
    static void release(std::shared_ptr<Thread> thread);

    /// Guards native_thread_map.
    static std::recursive_mutex mutex;
    /// Every live worker by thread id. Never destroyed, so workers still idle at exit stay reachable.
    static Map& native_thread_map;

    ThreadSolver() = delete;
};

} // namespace thread
} // namespace lib
