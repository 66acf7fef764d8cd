#include "appkit/NSObject.h"

#include <glib.h>

#include <condition_variable>
#include <mutex>

#include "appkit/NSThread.h"

namespace {

/// One queued call; shared by the main-loop source and a waiting caller.
struct QueuedCall {
  std::function<void()> call;
  std::shared_ptr<NSObject> receiver;  // keeps the receiver alive until the call has run
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
};

gboolean runQueuedCall(gpointer data) {
  auto& queued = *static_cast<std::shared_ptr<QueuedCall>*>(data);
  queued->call();
  return G_SOURCE_REMOVE;
}

void finishQueuedCall(gpointer data) {
  auto* queued = static_cast<std::shared_ptr<QueuedCall>*>(data);
  // The call has run, or its source went away without running: a waiter must not wait forever.
  (*queued)->receiver.reset();
  {
    std::lock_guard<std::mutex> lock((*queued)->mutex);
    (*queued)->done = true;
  }
  (*queued)->finished.notify_all();
  delete queued;
}

}  // namespace

void NSObject::performSelectorOnMainThread(std::function<void()> call, bool waitUntilDone) {
  if (waitUntilDone && NSThread::isMainThread()) {
    std::shared_ptr<NSObject> receiver = weak_from_this().lock();
    call();
    return;
  }
  auto queued = std::make_shared<QueuedCall>();
  queued->call = std::move(call);
  queued->receiver = weak_from_this().lock();
  GSource* source = g_idle_source_new();
  // Default priority: the call runs in turn with other events, not only when the loop is idle.
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, runQueuedCall, new std::shared_ptr<QueuedCall>(queued),
                        finishQueuedCall);
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
  if (waitUntilDone) {
    std::unique_lock<std::mutex> lock(queued->mutex);
    queued->finished.wait(lock, [&] { return queued->done; });
  }
}
