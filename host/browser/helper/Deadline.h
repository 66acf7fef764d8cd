#pragma once

#include <chrono>
#include <functional>
#include <map>

namespace zeph {
namespace browser {
namespace helper {

/// A watch over a wait: when `deadline` passes before the object is destroyed, `expire` runs on
/// the process's one watch thread, which serves every Deadline (any number may be armed at once).
/// The destructor disarms the watch; an `expire` that has begun is waited for, so `expire` never
/// runs after the destructor has returned. Constructing raises std::system_error when the watch
/// thread is not running and cannot be started.
class Deadline {
public:
    /// Arms the watch (any thread).
    Deadline(std::chrono::steady_clock::time_point deadline, std::function<void()> expire);
    /// Disarms it (any thread but the watch thread itself, unless from inside `expire`).
    ~Deadline();
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    /// The number of watch threads the process has started so far (0 or 1 once running).
    static int watch_threads_started();

private:
    class Watcher;
    using Queue = std::multimap<std::chrono::steady_clock::time_point, Deadline*>;

    // Both guarded by the watcher's mutex.
    std::function<void()> expire;
    Queue::iterator position;
    bool armed = false;
    friend class Watcher;
};

} // namespace helper
} // namespace browser
} // namespace zeph
