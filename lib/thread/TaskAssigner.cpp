#include "lib/thread/TaskAssigner.h"

namespace lib {
namespace thread {

TaskAssigner::TaskAssigner(std::shared_ptr<ThreadPool> pool) : pool(std::move(pool)) {}

bool TaskAssigner::assign_task(std::shared_ptr<Task> task)
{
    if (!task || !pool)
        return false;
    std::shared_ptr<Thread> worker = pool->find_thread(IDLE);
    if (!worker)
        return false;
    // False when another caller took the worker in between.
    return worker->assign_task(task);
}

} // namespace thread
} // namespace lib
