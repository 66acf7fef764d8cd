/*
 * Runs a callback on its own thread if the object still exists at a given time.
 */
#include "browser/helper/Deadline.h"

#include <utility>

namespace zeph {
namespace browser {
namespace helper {

Deadline::Deadline(std::chrono::steady_clock::time_point deadline, std::function<void()> expire)
{
    watcher = std::thread([this, deadline, expire = std::move(expire)] {
        std::unique_lock<std::mutex> lock(mutex);
        if (ended.wait_until(lock, deadline, [this] { return done; }))
            return;
        // Released before the callback, so the destructor can set done and go on to join while
        // expire still runs.
        lock.unlock();
        expire();
    });
}

Deadline::~Deadline()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    ended.notify_all();
    watcher.join();
}

} // namespace helper
} // namespace browser
} // namespace zeph
