#include "browser/v8/PoolReleaser.h"

#include <algorithm>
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
    auto item = std::make_shared<Item>();
    item->pool = std::move(pool);
    item->last_task = std::move(last_task);
    {
        std::lock_guard<std::mutex> lock(mutex);
        queue.push_back(item);
    }
    auto mark_returned = [this, item] {
        {
            std::lock_guard<std::mutex> lock(mutex);
            item->returned = true;
        }
        changed.notify_all();
    };
    // Outside the lock: the mark runs at once when the route has already returned.
    if (item->last_task)
        item->last_task->when_route_returned(mark_returned);
    else
        mark_returned();
}

bool PoolReleaser::wait_idle(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, limit, [this] { return queue.empty() && releasing == 0; });
}

int PoolReleaser::held() {
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(queue.size()) + releasing;
}

void PoolReleaser::run() {
    std::unique_lock<std::mutex> lock(mutex);
    const auto returned = [](const std::shared_ptr<Item>& item) { return item->returned; };
    for (;;) {
        changed.wait(lock, [&] { return std::any_of(queue.begin(), queue.end(), returned); });
        const auto found = std::find_if(queue.begin(), queue.end(), returned);
        std::shared_ptr<Item> item = *found;
        queue.erase(found);
        ++releasing;
        lock.unlock();
        try {
            // The route has returned, so the join only waits for the worker to leave its loop; the
            // process-wide lock under which every pool makes its workers is held just that long.
            item->pool->release();
        } catch (const std::exception& e) {
            lib::log::Log::log(lib::log::Log::ERROR, "%s: %s", "release", e.what());
        }
        item.reset();
        lock.lock();
        --releasing;
        changed.notify_all();
    }
}

} // namespace v8
} // namespace browser
} // namespace zeph
