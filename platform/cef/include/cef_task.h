#pragma once
/// Tasks and the thread operations CefPostTask / CefCurrentlyOn.

#include "include/cef_base.h"
#include "include/internal/cef_types.h"

/// A unit of work run once on the thread it was posted to.
class CefTask : public virtual CefBaseRefCounted {
 public:
  /// Runs the work (on the target thread).
  virtual void Execute() = 0;
};

/// Queues `task` on thread `threadId`; false when that thread does not run (yet or any more).
bool CefPostTask(CefThreadId threadId, CefRefPtr<CefTask> task);
/// As CefPostTask, after `delay_ms` milliseconds.
bool CefPostDelayedTask(CefThreadId threadId, CefRefPtr<CefTask> task, int64 delay_ms);
/// True when the calling thread is `threadId`.
bool CefCurrentlyOn(CefThreadId threadId);
