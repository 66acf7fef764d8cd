/*
 * Creates workers through ThreadSolver when a lookup finds none, picks one by state, and joins
 * them all on release.
 */
#include "lib/thread/ThreadPool.h"

#include "lib/thread/ThreadSolver.h"

namespace lib {
namespace thread {

ThreadPool::ThreadPool(int size) : size(size) {}

std::shared_ptr<Thread> ThreadPool::find_thread(ThreadStateEnum wanted)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (threads.empty()) {
        for (int i = 0; i < size; ++i)
            threads.push_back(ThreadSolver::acquire());
    }
    for (const auto& worker : threads) {
        // Only a snapshot: the state can change before the caller uses the worker.
        if (worker->state.get() == wanted)
            return worker;
    }
    return {};
}

void ThreadPool::release()
{
    std::lock_guard<std::mutex> lock(mutex);
    // Each call joins under the lock, so find_thread blocks until running tasks return.
    for (const auto& worker : threads)
        ThreadSolver::release(worker);
    threads.clear();
}

} // namespace thread
} // namespace lib
