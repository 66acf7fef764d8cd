/*
 * Runs a watcher thread that cancels the shared cancellable unless the destructor sets done_
 * before the limit.
 */
#include "security/Deadline.h"

namespace tavrin::security {

Deadline::Deadline(std::chrono::seconds limit) : cancellable_(g_cancellable_new()) {
  watcher_ = std::thread([this, limit] {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!finished_.wait_for(lock, limit, [this] { return done_; })) {
      g_cancellable_cancel(cancellable_);
    }
  });
}

Deadline::~Deadline() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
  }
  finished_.notify_all();
  // Joined before the unref, because the watcher may still be cancelling.
  watcher_.join();
  g_object_unref(cancellable_);
}

}  // namespace tavrin::security
