#include "browser/v8/PoolReleaser.h"

#include <exception>

#include "lib/log/Log.h"

namespace zeph {
namespace browser {
namespace v8 {

PoolReleaser& PoolReleaser::instance() {
    // Never destroyed: a pool whose route still waits at exit must not hold the process's exit.
    static PoolReleaser* releaser = new PoolReleaser();
    return *releaser;
}

PoolReleaser::PoolReleaser() : thread([this] { run(); }) {
    thread.detach();
}

void PoolReleaser::release(std::shared_ptr<lib::thread::ThreadPool> pool,
                           std::shared_ptr<AsyncCallbackTask> last_task) {
    if (!pool)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        queue.push_back({std::move(pool), std::move(last_task)});
    }
    changed.notify_all();
}

bool PoolReleaser::wait_idle(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, limit, [this] { return queue.empty() && releasing == 0; });
}

void PoolReleaser::run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return !queue.empty(); });
        Item item = std::move(queue.front());
        queue.pop_front();
        ++releasing;
        lock.unlock();
        try {
            // Joining a worker holds the process-wide lock under which every pool makes its
            // workers; waiting for the route first keeps that lock from being held meanwhile.
            if (item.last_task)
                item.last_task->wait_route_returned();
            item.pool->release();
        } catch (const std::exception& e) {
            lib::log::Log::log(lib::log::Log::ERROR, "%s: %s", "release", e.what());
        }
        item = Item();
        lock.lock();
        --releasing;
        changed.notify_all();
    }
}

} // namespace v8
} // namespace browser
} // namespace zeph
