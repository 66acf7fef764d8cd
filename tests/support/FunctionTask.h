#pragma once
// A callable as an engine task, for tests that run code on one of the engine's threads.

#include <functional>

#include "include/cef_task.h"

namespace tavrin::test {

/// Runs its callable once, on the thread the task is posted to.
class FunctionTask : public CefTask {
public:
    explicit FunctionTask(std::function<void()> f) : f_(std::move(f)) {}
    void Execute() override { f_(); }

private:
    std::function<void()> f_;
    IMPLEMENT_REFCOUNTING(FunctionTask);
};

} // namespace tavrin::test
