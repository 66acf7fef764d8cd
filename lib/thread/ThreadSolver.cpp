#include "lib/thread/ThreadSolver.h"

#include <stdexcept>

namespace lib {
namespace thread {

std::recursive_mutex ThreadSolver::mutex;
// Deliberately never destroyed: workers that nobody released are still running at exit.
ThreadSolver::Map& ThreadSolver::native_thread_map = *new ThreadSolver::Map();

std::shared_ptr<Thread> ThreadSolver::acquire()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    native_thread_map.max_load_factor(1.0f);
    auto worker = std::make_shared<Thread>();
    // The thread keeps its own reference to the worker for as long as it runs.
    auto* os_thread = new std::thread([worker] { worker->start(); });
    worker->native_id = os_thread->get_id();
    native_thread_map[worker->native_id] = std::make_pair(os_thread, worker);
    return worker;
}

void ThreadSolver::release(std::shared_ptr<Thread> thread)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!thread)
        throw std::runtime_error("Could not release thread which is not managed by ThreadSolver!");
    auto found = native_thread_map.find(thread->native_id);
    if (found == native_thread_map.end())
        throw std::runtime_error("Could not release thread which is not managed by ThreadSolver!");
    std::thread* os_thread = found->second.first;
    if (!os_thread)
        throw std::runtime_error("It seems that thread was already released!");
    thread->stop();
    // Waits until a running task's start() has returned.
    if (os_thread->joinable())
        os_thread->join();
    delete os_thread;
    native_thread_map.erase(found);
}

} // namespace thread
} // namespace lib
