#pragma once
/// Continuation callbacks of asynchronous handler operations.

#include "include/cef_base.h"

/// Answers a pending operation (any thread).
class CefCallback : public virtual CefBaseRefCounted {
 public:
  /// Goes on with the operation.
  virtual void Continue() = 0;
  /// Cancels the operation.
  virtual void Cancel() = 0;
};

/// Called when an operation has finished (any thread).
class CefCompletionCallback : public virtual CefBaseRefCounted {
 public:
  virtual void OnComplete() = 0;
};
