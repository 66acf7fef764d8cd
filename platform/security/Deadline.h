#pragma once

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tavrin::security {

/// Bounds one keychain call: the Secret Service calls of the call share `cancellable()`, which is
/// cancelled when the limit passes (an unanswered unlock prompt, a hung service). Any thread;
/// one object per call.
class Deadline {
 public:
  /// Starts the clock.
  explicit Deadline(std::chrono::seconds limit);
  /// Stops the clock and waits for its watcher thread.
  ~Deadline();
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;

  /// The cancellable to pass to every blocking call.
  GCancellable* cancellable() const { return cancellable_; }
  /// True once the limit has passed.
  bool expired() const { return g_cancellable_is_cancelled(cancellable_); }

 private:
  GCancellable* cancellable_;
  std::mutex mutex_;
  std::condition_variable finished_;
  bool done_ = false;
  std::thread watcher_;  // waits for done_ or the limit, then cancels
};

}  // namespace tavrin::security
