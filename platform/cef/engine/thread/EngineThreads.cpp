/*
 * Keeps a GMainContext for each running thread id and turns every posted task into a GLib source
 * on it. The UI and renderer ids use the default context, while start_worker gives the other
 * threads a context and loop of their own. One mutex guards the three maps; stop() takes the
 * workers out of them before it waits, so posts to those threads then return false.
 */
#include "thread/EngineThreads.h"

#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace tavrin::engine {

namespace {
gboolean run_task(gpointer data) {
  (*static_cast<CefRefPtr<CefTask>*>(data))->Execute();
  return G_SOURCE_REMOVE;
}
// GLib calls this when the source is destroyed, whether or not the task ran, so the reference from
// post() is dropped exactly once.
void free_task(gpointer data) { delete static_cast<CefRefPtr<CefTask>*>(data); }
}  // namespace

EngineThreads& EngineThreads::instance() {
  // Never destroyed: a thread that stop() had to leave in a stuck task may still post or look
  // itself up after main has returned.
  static EngineThreads* const threads = new EngineThreads;
  return *threads;
}

void EngineThreads::start_browser() {
  {
    // Released before start_worker, which locks the same non-recursive mutex.
    std::lock_guard<std::mutex> lock(mutex_);
    ids_[TID_UI] = std::this_thread::get_id();
    contexts_[TID_UI] = g_main_context_default();
  }
  start_worker(TID_IO, "tavrin-io");
  start_worker(TID_FILE_USER_VISIBLE, "tavrin-file");
}

void EngineThreads::start_renderer() {
  std::lock_guard<std::mutex> lock(mutex_);
  ids_[TID_RENDERER] = std::this_thread::get_id();
  contexts_[TID_RENDERER] = g_main_context_default();
}

void EngineThreads::start_worker(CefThreadId tid, const char* name) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (workers_.count(tid)) return;
  Worker& w = workers_[tid];
  w.context = g_main_context_new();
  w.loop = g_main_loop_new(w.context, FALSE);
  w.ended = std::make_shared<std::promise<void>>();
  // The thread gets copies, not the Worker: stop() destroys that struct even when it leaves the
  // thread running.
  GMainContext* context = w.context;
  GMainLoop* loop = w.loop;
  std::shared_ptr<std::promise<void>> ended = w.ended;
  std::string thread_name(name);
  w.thread = std::thread([context, loop, ended, thread_name]() {
    pthread_setname_np(pthread_self(), thread_name.c_str());
    g_main_context_push_thread_default(context);
    g_main_loop_run(loop);
    g_main_context_pop_thread_default(context);
    ended->set_value();
  });
  ids_[tid] = w.thread.get_id();
  contexts_[tid] = w.context;
}

void EngineThreads::stop() {
  std::map<CefThreadId, Worker> workers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The waiting below happens without the lock, because tasks still running may call post() or
    // currently_on(), which need it.
    workers.swap(workers_);
    for (auto& entry : workers) {
      ids_.erase(entry.first);
      contexts_.erase(entry.first);
    }
  }
  for (auto& entry : workers) {
    Worker& w = entry.second;
    GMainLoop* loop = w.loop;
    // Quit from inside the loop so that tasks queued before stop() still run.
    GSource* source = g_idle_source_new();
    // Keeps the idle priority, which ranks below that of posted tasks, so those already due go
    // first; delayed ones not yet due are dropped.
    g_source_set_callback(
        source, [](gpointer data) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(data));
          return G_SOURCE_REMOVE;
        },
        loop, nullptr);
    g_source_attach(source, w.context);
    g_source_unref(source);
    // The limit applies to each worker in turn: two stuck threads take 20 s.
    if (w.ended->get_future().wait_for(std::chrono::seconds(kStopWaitSeconds)) != std::future_status::ready) {
      // Stuck in a task: its loop and context stay with it.
      std::fprintf(stderr, "CefShutdown: an engine thread did not end within %d s; left running\n", kStopWaitSeconds);
      // Destroying a std::thread that is still joinable would terminate the process.
      w.thread.detach();
      continue;
    }
    if (w.thread.joinable()) w.thread.join();
    g_main_loop_unref(w.loop);
    // Drops (and so releases) the tasks still queued.
    g_main_context_unref(w.context);
  }
}

bool EngineThreads::post(CefThreadId tid, CefRefPtr<CefTask> task, int64 delay_ms) {
  if (!task) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = contexts_.find(tid);
  if (it == contexts_.end()) return false;
  GSource* source = delay_ms > 0 ? g_timeout_source_new(static_cast<guint>(delay_ms)) : g_idle_source_new();
  // Default priority: tasks run in order with the loop's other events, not after them.
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run_task, new CefRefPtr<CefTask>(task), free_task);
  // Attached under the lock, so stop() cannot release the context between the lookup and this
  // call.
  g_source_attach(source, it->second);
  g_source_unref(source);
  return true;
}

bool EngineThreads::currently_on(CefThreadId tid) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = ids_.find(tid);
  return it != ids_.end() && it->second == std::this_thread::get_id();
}

GMainContext* EngineThreads::main_context(CefThreadId tid) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = contexts_.find(tid);
  return it == contexts_.end() ? nullptr : it->second;
}

}  // namespace tavrin::engine
