#pragma once
/// The engine's threads: TID_UI (the GTK main loop's thread), TID_IO and TID_FILE_USER_VISIBLE
/// (engine threads, each running its own GMainContext) and TID_RENDERER in a web process.

#include <glib.h>

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "include/cef_task.h"

namespace tavrin::engine {

class EngineThreads {
 public:
  /// The process's instance.
  static EngineThreads& instance();

  /// Makes the calling thread TID_UI and starts the engine threads (CefInitialize).
  void start_browser();
  /// Makes the calling thread TID_RENDERER (web process; WebKit runs its loop).
  void start_renderer();
  /// How long stop() waits for each engine thread to end its queued tasks and its loop.
  static constexpr int kStopWaitSeconds = 10;

  /// Quits and joins the engine threads; later posts to them fail (CefShutdown). A thread that
  /// does not end within kStopWaitSeconds (stuck in a task) is left running, detached, so that the
  /// process can still end.
  void stop();

  /// Queues `task` on `tid` after `delay_ms`; false when that thread is not running. Any thread.
  bool post(CefThreadId tid, CefRefPtr<CefTask> task, int64 delay_ms = 0);
  /// True when the calling thread is `tid`.
  bool currently_on(CefThreadId tid);
  /// The GMainContext that runs `tid`'s tasks (nullptr when not running). GLib sources attached to
  /// it run on that thread.
  GMainContext* main_context(CefThreadId tid);

 private:
  struct Worker {
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    std::thread thread;
    std::shared_ptr<std::promise<void>> ended;  // set by the thread when its loop has returned
  };

  void start_worker(CefThreadId tid, const char* name);

  std::mutex mutex_;
  std::map<CefThreadId, std::thread::id> ids_;
  std::map<CefThreadId, GMainContext*> contexts_;
  std::map<CefThreadId, Worker> workers_;
};

/// Runs a callable once on a thread (helper for engine code).
template <typename F>
class FunctionTask : public CefTask {
 public:
  explicit FunctionTask(F f) : f_(std::move(f)) {}
  void Execute() override { f_(); }

 private:
  F f_;
  IMPLEMENT_REFCOUNTING(FunctionTask);
};

/// Posts `f` to `tid`; false when that thread is not running.
template <typename F>
bool post_function(CefThreadId tid, F f, int64 delay_ms = 0) {
  return EngineThreads::instance().post(tid, new FunctionTask<F>(std::move(f)), delay_ms);
}

}  // namespace tavrin::engine
