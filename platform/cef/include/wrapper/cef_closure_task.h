#pragma once
/// A callable as a task: CefCreateClosureTask.

#include <functional>
#include <utility>

#include "include/cef_task.h"

namespace cef_internal {

/// Runs its callable once, on the thread the task was posted to.
class ClosureTask : public CefTask {
 public:
  explicit ClosureTask(std::function<void()> closure) : closure_(std::move(closure)) {}
  void Execute() override { closure_(); }

 private:
  std::function<void()> closure_;
  IMPLEMENT_REFCOUNTING(ClosureTask);
};

}  // namespace cef_internal

/// A task that runs `closure` once, for CefPostTask and CefPostDelayedTask.
inline CefRefPtr<CefTask> CefCreateClosureTask(std::function<void()> closure) {
  return new cef_internal::ClosureTask(std::move(closure));
}
