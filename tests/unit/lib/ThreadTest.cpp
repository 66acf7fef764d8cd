/*
 * Covers the threading library from its state values up to the pool: allowed state changes, task
 * assignment, worker reuse and release, and a semaphore guard. Tasks run on worker threads after
 * assign_task() has returned, so the tests poll with eventually() before checking results.
 * BlockingTask lets a test hold a worker busy for as long as it needs. Live workers are listed in
 * ThreadSolver's static map, shared by all tests and read under its mutex, so thread counts are
 * compared with a value taken earlier in the same test.
 */
#include "lib/thread/State.h"
#include "lib/thread/Task.h"
#include "lib/thread/TaskAssigner.h"
#include "lib/thread/ThreadPool.h"
#include "lib/thread/ThreadSolver.h"
#include "lib/thread/intercom/SemaphoreGuard.h"
#include "StdoutCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

using namespace lib::thread;
using namespace std::chrono_literals;

// Polls a condition for up to five seconds.
template <class Condition>
bool eventually(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!condition()) {
        // The deadline is looked at only after the condition has failed, so the condition is tried
        // at least once.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A task whose start() blocks until stop() or release().
class BlockingTask : public Task {
public:
    void start() override
    {
        started = true;
        // When released is set before the task is assigned, start() returns at once. Several tests
        // use this to get a task that finishes by itself.
        while (!released)
            std::this_thread::sleep_for(1ms);
    }
    void stop() override
    {
        ++stops;
        released = true;
    }
    // These are atomic because the worker thread and the test thread both touch them without a
    // lock.
    std::atomic<bool> started{false};
    std::atomic<bool> released{false};
    std::atomic<int> stops{0};
};

class ThrowingTask : public Task {
public:
    void start() override { throw std::runtime_error("task failure"); }
    void stop() override {}
};

std::size_t registered_threads()
{
    std::lock_guard<std::recursive_mutex> lock(ThreadSolver::mutex);
    return ThreadSolver::native_thread_map.size();
}

TEST(State, AssignmentOnlyMovesForwardOrToTheResetValue)
{
    // Plain ints let the same struct serve both the task and the thread enum; the casts below pick
    // the type.
    struct Case {
        int from;
        int to;
        bool allowed;
    };
    // Task states reset to FINISHED, thread states to IDLE.
    for (const Case c : {Case{CREATED, RUNNING, true}, Case{RUNNING, FINISHED, true}, Case{FINISHED, FINISHED, true},
                         Case{RUNNING, CREATED, false}, Case{FINISHED, RUNNING, false}, Case{CREATED, FINISHED, true}}) {
        State<TaskStateEnum> state(static_cast<TaskStateEnum>(c.from));
        lib_test::StdoutCapture capture;
        if (c.allowed) {
            state = static_cast<TaskStateEnum>(c.to);
            EXPECT_EQ(state.get(), c.to);
            EXPECT_EQ(capture.stop(), "");
        } else {
            // EXPECT_THROW checks only the exception's type, so the inner handler checks the text
            // and rethrows for the macro to see.
            EXPECT_THROW(
                {
                    try {
                        state = static_cast<TaskStateEnum>(c.to);
                    } catch (const std::runtime_error& e) {
                        EXPECT_STREQ(e.what(), "Invalid state change");
                        throw;
                    }
                },
                std::runtime_error);
            EXPECT_EQ(state.get(), c.from);
            // A refused change prints the value that was asked for, not the one kept, and leaves
            // the state as it was.
            EXPECT_EQ(capture.stop(), "STATE: " + std::to_string(c.to) + "\n");
        }
    }
    for (const Case c : {Case{BUSY, IDLE, true}, Case{STOPPED, IDLE, true}, Case{STOPPED, BUSY, false}, Case{IDLE, STOPPED, true}}) {
        State<ThreadStateEnum> state(static_cast<ThreadStateEnum>(c.from));
        lib_test::StdoutCapture capture;
        if (c.allowed) {
            state = static_cast<ThreadStateEnum>(c.to);
            EXPECT_EQ(state.get(), c.to);
        } else {
            EXPECT_THROW(state = static_cast<ThreadStateEnum>(c.to), std::runtime_error);
            EXPECT_EQ(state.get(), c.from);
        }
    }
}

class TaskAssignerTest : public ::testing::Test {
protected:
    // Releasing stops a task that is still running and joins its worker, so a test that ends early
    // does not leave a blocked thread behind.
    void TearDown() override { pool->release(); }

    std::shared_ptr<ThreadPool> pool = std::make_shared<ThreadPool>(1);
    // Must stay declared after pool, because members are initialised in declaration order and this
    // one is built from it.
    TaskAssigner assigner{pool};
};

TEST_F(TaskAssignerTest, EmptyTaskIsRefusedWithoutCreatingAThread)
{
    const std::size_t before = registered_threads();
    EXPECT_FALSE(assigner.assign_task(nullptr));
    // The pool has a free place at this point, so an unchanged count shows that the empty task is
    // turned down before a worker is made.
    EXPECT_EQ(registered_threads(), before);
}

TEST_F(TaskAssignerTest, BusyWorkerRefusesUntilItsTaskReturns)
{
    auto first = std::make_shared<BlockingTask>();
    ASSERT_TRUE(assigner.assign_task(first));
    // Waiting for start() to be entered makes sure the single worker is really occupied before the
    // second task is offered.
    ASSERT_TRUE(eventually([&] { return first->started.load(); }));
    EXPECT_EQ(first->state.get(), RUNNING);

    auto second = std::make_shared<BlockingTask>();
    EXPECT_FALSE(assigner.assign_task(second));
    // A refusal leaves the task untouched. Had it moved on to RUNNING, the second attempt below
    // could not succeed.
    EXPECT_EQ(second->state.get(), CREATED);

    first->released = true;
    // Waiting for the worker, not the task, is deliberate: the next check relies on the task being
    // marked FINISHED before its worker turns IDLE.
    ASSERT_TRUE(eventually([&] { return pool->find_thread(IDLE) != nullptr; }));
    EXPECT_EQ(first->state.get(), FINISHED);
    EXPECT_TRUE(assigner.assign_task(second));
    ASSERT_TRUE(eventually([&] { return second->started.load(); }));
    second->released = true;
}

TEST_F(TaskAssignerTest, FinishedTaskCannotRunAgain)
{
    auto task = std::make_shared<BlockingTask>();
    task->released = true;
    ASSERT_TRUE(assigner.assign_task(task));
    // Both conditions are needed. With the worker still busy, assign_task() would return false as
    // for any refused task, instead of reaching the state change that throws.
    ASSERT_TRUE(eventually([&] { return task->state.get() == FINISHED && pool->find_thread(IDLE) != nullptr; }));

    lib_test::StdoutCapture capture;
    EXPECT_THROW(assigner.assign_task(task), std::runtime_error);
    EXPECT_EQ(capture.stop(), "STATE: 2\n");
    // The worker stays usable.
    auto next = std::make_shared<BlockingTask>();
    next->released = true;
    EXPECT_TRUE(assigner.assign_task(next));
}

TEST_F(TaskAssignerTest, ReleaseJoinsAndALaterUseCreatesAFreshThread)
{
    const std::size_t before = registered_threads();
    auto task = std::make_shared<BlockingTask>();
    ASSERT_TRUE(assigner.assign_task(task));
    ASSERT_TRUE(eventually([&] { return task->started.load(); }));
    // Holding this pointer keeps the old Thread object alive, so its address cannot be reused and
    // the later comparison with the new worker is reliable.
    const std::shared_ptr<Thread> first = pool->find_thread(BUSY);
    ASSERT_TRUE(first);
    EXPECT_EQ(registered_threads(), before + 1);

    // release() stops the running task and waits for its start() to return.
    pool->release();
    EXPECT_EQ(task->stops.load(), 1);
    EXPECT_EQ(task->state.get(), FINISHED);
    EXPECT_EQ(registered_threads(), before);

    auto next = std::make_shared<BlockingTask>();
    next->released = true;
    ASSERT_TRUE(assigner.assign_task(next));
    // The new task is released beforehand, so its worker may already be idle again or still be
    // busy when it is looked up.
    auto worker = pool->find_thread(IDLE);
    if (!worker)
        worker = pool->find_thread(BUSY);
    ASSERT_TRUE(worker);
    EXPECT_NE(worker, first);
    EXPECT_NE(first->state.get(), IDLE);
    EXPECT_EQ(registered_threads(), before + 1);
}

TEST_F(TaskAssignerTest, ExceptionFromATaskLeavesTheWorkerUsable)
{
    lib_test::StdoutCapture capture;
    auto failing = std::make_shared<ThrowingTask>();
    ASSERT_TRUE(assigner.assign_task(failing));
    // The task must reach FINISHED even though its start() threw, and the worker must return to
    // IDLE.
    ASSERT_TRUE(eventually([&] { return failing->state.get() == FINISHED && pool->find_thread(IDLE) != nullptr; }));
    auto next = std::make_shared<BlockingTask>();
    next->released = true;
    EXPECT_TRUE(assigner.assign_task(next));
    ASSERT_TRUE(eventually([&] { return next->state.get() == FINISHED; }));
    EXPECT_NE(capture.stop().find("start: Task ended with an exception - task failure"), std::string::npos);
}

TEST(Thread, StopReachesTheLastTaskOnceAndOnlyOnce)
{
    // This worker comes straight from ThreadSolver with no pool to own it, so the test has to
    // release it itself.
    auto worker = ThreadSolver::acquire();
    auto task = std::make_shared<BlockingTask>();
    task->released = true;
    ASSERT_TRUE(worker->assign_task(task));
    ASSERT_TRUE(eventually([&] { return task->state.get() == FINISHED && worker->state.get() == IDLE; }));
    // Returning from start() on its own does not call the task's stop().
    EXPECT_EQ(task->stops.load(), 0);

    // The worker remembers its last task even after it has finished, so stop() still reaches it.
    // Only this first call returns true and passes the stop on.
    EXPECT_TRUE(worker->stop());
    EXPECT_EQ(task->stops.load(), 1);
    EXPECT_FALSE(worker->stop());
    EXPECT_EQ(task->stops.load(), 1);
    EXPECT_FALSE(worker->assign_task(std::make_shared<BlockingTask>()));

    ThreadSolver::release(worker);
    // A worker can be given back once; a second release is an error, not a silent no-op.
    EXPECT_THROW(ThreadSolver::release(worker), std::runtime_error);
}

TEST(ThreadPool, DestroyedWithoutReleaseLeavesItsWorkerAliveAndIdle)
{
    std::shared_ptr<Thread> worker;
    {
        ThreadPool pool(1);
        // Nothing was assigned yet, so asking an empty pool for an idle thread is enough to create
        // one.
        worker = pool.find_thread(IDLE);
        ASSERT_TRUE(worker);
    }
    {
        // The block keeps the lock short, so it is no longer held when the worker is given a task
        // below.
        std::lock_guard<std::recursive_mutex> lock(ThreadSolver::mutex);
        EXPECT_EQ(ThreadSolver::native_thread_map.count(worker->native_id), 1u);
    }
    EXPECT_EQ(worker->state.get(), IDLE);
    // The worker still takes work.
    auto task = std::make_shared<BlockingTask>();
    task->released = true;
    ASSERT_TRUE(worker->assign_task(task));
    ASSERT_TRUE(eventually([&] { return task->state.get() == FINISHED; }));
    // With the pool gone, nothing else will release this worker.
    ThreadSolver::release(worker);
}

TEST(SemaphoreGuard, GivesTheUnitBackExactlyOnce)
{
    boost::interprocess::interprocess_semaphore semaphore(1);
    {
        intercom::SemaphoreGuard guard(semaphore);
        EXPECT_FALSE(semaphore.try_wait());
        guard.release();
        // Taking the unit proves that release() posted it. It is then posted back by hand, so the
        // count is 1 before the second release().
        ASSERT_TRUE(semaphore.try_wait());
        semaphore.post();
        guard.release();
    }
    // One unit in total after the early release and the destructor.
    EXPECT_TRUE(semaphore.try_wait());
    // If the second release() or the destructor had posted again, another unit would be left and
    // this would succeed.
    EXPECT_FALSE(semaphore.try_wait());

    // The check above took the last unit, so one is put back for the guard to take. This part
    // repeats the check for the constructor that accepts a pointer.
    semaphore.post();
    {
        intercom::SemaphoreGuard guard(&semaphore);
        EXPECT_FALSE(semaphore.try_wait());
    }
    EXPECT_TRUE(semaphore.try_wait());
}

} // namespace
