#pragma once
/// Restarts WebKit's network process after a proxy challenge went without a login. libsoup keeps
/// such a proxy login as refused for the rest of its session and never asks for that proxy again,
/// so without a fresh network process a later sign-in could never take effect in this run.
/// Everything here runs on TID_UI.

#include <sys/types.h>

#include <utility>
#include <vector>

#include <webkit2/webkit2.h>

namespace tavrin::engine {

class NetworkProcessRestart {
 public:
  /// The one instance of the process (TID_UI).
  static NetworkProcessRestart& instance();

  /// A proxy challenge was cancelled or answered without a login; the restart follows once no
  /// view is loading, or after `settle_limit_ms` when a page never finishes (TID_UI).
  void proxy_login_refused();
  /// A view finished loading: restarts now if one is due and no view is loading (TID_UI).
  void view_idle();
  /// From a refusal until the new process runs, navigations wait and are used afterwards in their
  /// order, so that none starts on the process being ended; false: it goes ahead now (TID_UI).
  bool hold(WebKitWebView* view, WebKitPolicyDecision* decision);

  /// Longest wait for the old process to end before the cookies go to the new one.
  static constexpr int end_wait_ms = 5000;
  /// Longest wait for loads in flight to end before the restart goes ahead anyway (a page whose
  /// frame navigation is held never finishes).
  static constexpr int settle_limit_ms = 3000;
  /// How often the end of the old process and the start of the new one are looked for.
  static constexpr int poll_ms = 10;

 private:
  NetworkProcessRestart() = default;
  void begin();
  void end_processes(GList* cookies);
  gboolean wait_for_end();
  void wait_for_successor();
  void finish();
  static std::vector<pid_t> network_processes();
  static void on_cookies(GObject* manager, GAsyncResult* result, gpointer);
  static void on_replaced(GObject* manager, GAsyncResult* result, gpointer);

  // Held navigations with their views; the view is only compared, never used.
  std::vector<std::pair<WebKitWebView*, WebKitPolicyDecision*>> held_;
  guint settle_source_ = 0;
  std::vector<pid_t> old_pids_;  // the processes being ended
  GList* cookies_ = nullptr;     // the cookies for their successor
  gint64 step_started_us_ = 0;
  bool killed_ = false;
  bool due_ = false;
  bool running_ = false;
};

}  // namespace tavrin::engine
