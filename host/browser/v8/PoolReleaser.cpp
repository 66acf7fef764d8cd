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

void PoolReleaser::release(std::shared_ptr<lib::thread::ThreadPool> pool) {
    if (!pool)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        queue.push_back(std::move(pool));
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
        auto pool = std::move(queue.front());
        queue.pop_front();
        ++releasing;
        lock.unlock();
        try {
            // Waits for a route that still runs on the pool's worker.
            pool->release();
        } catch (const std::exception& e) {
            lib::log::Log::log(lib::log::Log::ERROR, "%s: %s", "PoolReleaser", e.what());
        }
        pool.reset();
        lock.lock();
        --releasing;
        changed.notify_all();
    }
}

} // namespace v8
} // namespace browser
} // namespace zeph
