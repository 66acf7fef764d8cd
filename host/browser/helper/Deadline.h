#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace zeph {
namespace browser {
namespace helper {

/// A watch over a wait: when `deadline` passes before the object is destroyed, `expire` runs on
/// the watch's own thread. The destructor ends the watch and waits for that thread, so `expire`
/// never runs after it. Constructing raises std::system_error when no thread can be made.
class Deadline {
public:
    Deadline(std::chrono::steady_clock::time_point deadline, std::function<void()> expire);
    ~Deadline();
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

private:
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread watcher;
};

} // namespace helper
} // namespace browser
} // namespace zeph
