#include "browser/helper/Deadline.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace zeph {
namespace browser {
namespace helper {

namespace {
std::atomic<int> started_threads{0};
} // namespace

// The one thread that serves every armed Deadline, earliest first. Never destroyed: a wait that is
// still watched at exit must not hold the process's exit, so the thread is detached.
class Deadline::Watcher {
public:
    static Watcher& instance() {
        static Watcher* watcher = new Watcher();
        return *watcher;
    }

    // Any thread: queues `deadline`; starts the thread first when it does not run yet.
    void arm(Deadline& deadline, std::chrono::steady_clock::time_point when) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!running) {
            // Raises std::system_error when no thread can be made; the next arm tries again.
            std::thread thread([this] { run(); });
            thread_id = thread.get_id();
            thread.detach();
            running = true;
            ++started_threads;
        }
        deadline.position = queue.emplace(when, &deadline);
        deadline.armed = true;
        changed.notify_all();
    }

    // Any thread: takes `deadline` out of the queue, or waits for its expire that has begun.
    void disarm(Deadline& deadline) {
        std::unique_lock<std::mutex> lock(mutex);
        if (deadline.armed) {
            queue.erase(deadline.position);
            deadline.armed = false;
            return;
        }
        // From inside its own expire the watch thread must not wait for itself.
        if (std::this_thread::get_id() == thread_id)
            return;
        expired.wait(lock, [&] { return expiring != &deadline; });
    }

private:
    Watcher() = default;
    ~Watcher() = delete;

    // The watch thread.
    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            if (queue.empty()) {
                changed.wait(lock);
                continue;
            }
            const auto first = queue.begin();
            // A copy: the entry may be erased during the wait.
            const std::chrono::steady_clock::time_point when = first->first;
            if (std::chrono::steady_clock::now() < when) {
                changed.wait_until(lock, when);
                continue;
            }
            Deadline* due = first->second;
            queue.erase(first);
            due->armed = false;
            expiring = due;
            // The function is moved out, so the destructor may free `due` once `expiring` changed.
            std::function<void()> expire = std::move(due->expire);
            lock.unlock();
            try {
                if (expire)
                    expire();
            } catch (...) {
                // An expiry that throws must not end the watch of every other wait.
            }
            expire = nullptr;
            lock.lock();
            expiring = nullptr;
            expired.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable changed; // the queue changed
    std::condition_variable expired; // an expire returned
    Queue queue;
    Deadline* expiring = nullptr;
    bool running = false;
    std::thread::id thread_id;
};

Deadline::Deadline(std::chrono::steady_clock::time_point deadline, std::function<void()> expire)
    : expire(std::move(expire)) {
    Watcher::instance().arm(*this, deadline);
}

Deadline::~Deadline() { Watcher::instance().disarm(*this); }

int Deadline::watch_threads_started() { return started_threads.load(); }

} // namespace helper
} // namespace browser
} // namespace zeph
