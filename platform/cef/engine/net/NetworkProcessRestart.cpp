#include "net/NetworkProcessRestart.h"

#include <dirent.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "browser/Browser.h"
#include "process/Engine.h"

namespace tavrin::engine {

namespace {

// The parent of `pid` from /proc/<pid>/stat, -1 when unreadable. The name field may hold spaces
// and parentheses, so the fields are read after its last ')'.
pid_t parent_of(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  auto close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(text.substr(close + 1));
  char state = 0;
  pid_t parent = -1;
  if (!(rest >> state >> parent)) return -1;
  return parent;
}

bool runs_network_process(pid_t pid) {
  char target[PATH_MAX];
  ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), target, sizeof target - 1);
  if (n <= 0) return false;
  target[n] = '\0';
  std::string path(target);
  return path.substr(path.rfind('/') + 1) == "WebKitNetworkProcess";
}

// Ended and reaped by WebKit: only then has the engine let go of that process.
bool has_ended(pid_t pid) { return kill(pid, 0) == -1 && errno == ESRCH; }

WebKitCookieManager* cookie_manager() {
  WebKitWebContext* context = Engine::instance().web_context();
  if (!context) return nullptr;
  return webkit_website_data_manager_get_cookie_manager(webkit_web_context_get_website_data_manager(context));
}

}  // namespace

NetworkProcessRestart& NetworkProcessRestart::instance() {
  static NetworkProcessRestart restart;
  return restart;
}

void NetworkProcessRestart::proxy_login_refused() {
  if (due_) return;
  due_ = true;
  if (!running_)
    settle_source_ = g_timeout_add(settle_limit_ms, [](gpointer) -> gboolean {
      NetworkProcessRestart& self = instance();
      self.settle_source_ = 0;
      if (self.due_ && !self.running_) self.begin();
      return G_SOURCE_REMOVE;
    }, nullptr);
  view_idle();
}

void NetworkProcessRestart::view_idle() {
  if (!due_ || running_) return;
  // A restart fails every load in flight, so it waits until none is.
  for (const auto& browser : Browser::all()) {
    WebKitWebView* view = browser->view();
    if (view && webkit_web_view_is_loading(view)) return;
  }
  begin();
}

bool NetworkProcessRestart::hold(WebKitWebView* view, WebKitPolicyDecision* decision) {
  if (!due_ && !running_) return false;
  // A later navigation of a view replaces the one it still holds, as it would have without the wait.
  for (auto it = held_.begin(); it != held_.end();) {
    if (it->first == view) {
      webkit_policy_decision_ignore(it->second);
      g_object_unref(it->second);
      it = held_.erase(it);
    } else {
      ++it;
    }
  }
  held_.emplace_back(view, WEBKIT_POLICY_DECISION(g_object_ref(decision)));
  view_idle();
  return true;
}

void NetworkProcessRestart::begin() {
  if (settle_source_) g_source_remove(settle_source_);
  settle_source_ = 0;
  due_ = false;
  running_ = true;
  WebKitCookieManager* manager = cookie_manager();
  if (!manager) {
    end_processes(nullptr);
    return;
  }
  // The cookies live in the network process; they are handed to the next one.
  webkit_cookie_manager_get_all_cookies(manager, nullptr, on_cookies, nullptr);
}

void NetworkProcessRestart::on_cookies(GObject* manager, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  GList* cookies = webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(manager), result, &error);
  if (error) {
    std::fprintf(stderr, "ERROR: network process restart: the cookies could not be read (%s); they are lost\n",
                 error->message);
    g_error_free(error);
  }
  instance().end_processes(cookies);
}

std::vector<pid_t> NetworkProcessRestart::network_processes() {
  std::vector<pid_t> pids;
  DIR* proc = opendir("/proc");
  if (!proc) return pids;
  const pid_t self = getpid();
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    if (parent_of(static_cast<pid_t>(pid)) == self && runs_network_process(static_cast<pid_t>(pid)))
      pids.push_back(static_cast<pid_t>(pid));
  }
  closedir(proc);
  return pids;
}

void NetworkProcessRestart::end_processes(GList* cookies) {
  cookies_ = cookies;
  old_pids_ = network_processes();
  if (old_pids_.empty()) {
    // Not running: the next load starts a fresh one anyway.
    finish();
    return;
  }
  std::fprintf(stderr,
               "INFO: network process restart: a proxy challenge went without a login; restarting the network "
               "process so that the proxy is asked for again\n");
  for (pid_t pid : old_pids_) kill(pid, SIGTERM);
  killed_ = false;
  step_started_us_ = g_get_monotonic_time();
  g_timeout_add(poll_ms, [](gpointer) -> gboolean { return instance().wait_for_end(); }, nullptr);
}

gboolean NetworkProcessRestart::wait_for_end() {
  bool ended = true;
  for (pid_t pid : old_pids_) ended = ended && has_ended(pid);
  bool late = g_get_monotonic_time() - step_started_us_ >= end_wait_ms * 1000LL;
  if (!ended && !late) return G_SOURCE_CONTINUE;
  if (!ended && !killed_) {
    std::fprintf(stderr, "ERROR: network process restart: the network process did not end; killing it\n");
    for (pid_t pid : old_pids_) kill(pid, SIGKILL);
    killed_ = true;
    step_started_us_ = g_get_monotonic_time();
    return G_SOURCE_CONTINUE;
  }
  step_started_us_ = g_get_monotonic_time();
  wait_for_successor();
  return G_SOURCE_REMOVE;
}

void NetworkProcessRestart::wait_for_successor() {
  // The engine may hand out its old connection until it has seen the process go; a navigation
  // let go before then would fail. Each call to the network process below is a chance for the
  // engine to notice and start the next one, which then shows among the children.
  for (pid_t pid : network_processes()) {
    if (std::find(old_pids_.begin(), old_pids_.end(), pid) == old_pids_.end()) {
      finish();
      return;
    }
  }
  WebKitCookieManager* manager = cookie_manager();
  if (!manager || g_get_monotonic_time() - step_started_us_ >= end_wait_ms * 1000LL) {
    std::fprintf(stderr, "ERROR: network process restart: no new network process started; going on\n");
    finish();
    return;
  }
  webkit_cookie_manager_get_accept_policy(
      manager, nullptr,
      [](GObject* manager, GAsyncResult* result, gpointer) {
        webkit_cookie_manager_get_accept_policy_finish(WEBKIT_COOKIE_MANAGER(manager), result, nullptr);
        g_timeout_add(poll_ms, [](gpointer) -> gboolean {
          instance().wait_for_successor();
          return G_SOURCE_REMOVE;
        }, nullptr);
      },
      nullptr);
}

void NetworkProcessRestart::finish() {
  GList* cookies = cookies_;
  cookies_ = nullptr;
  WebKitCookieManager* manager = cookie_manager();
  if (cookies && manager) {
    // The list is copied by the call; the new network process is started by it.
    webkit_cookie_manager_replace_cookies(manager, cookies, nullptr, on_replaced, nullptr);
    g_list_free_full(cookies, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
    return;
  }
  if (cookies) g_list_free_full(cookies, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
  on_replaced(nullptr, nullptr, nullptr);
}

void NetworkProcessRestart::on_replaced(GObject* manager, GAsyncResult* result, gpointer) {
  if (manager && result) {
    GError* error = nullptr;
    if (!webkit_cookie_manager_replace_cookies_finish(WEBKIT_COOKIE_MANAGER(manager), result, &error)) {
      std::fprintf(stderr, "ERROR: network process restart: the cookies could not be restored (%s)\n",
                   error ? error->message : "unknown error");
      if (error) g_error_free(error);
    }
  }
  NetworkProcessRestart& self = instance();
  self.running_ = false;
  std::vector<std::pair<WebKitWebView*, WebKitPolicyDecision*>> held;
  held.swap(self.held_);
  for (auto& [view, decision] : held) {
    webkit_policy_decision_use(decision);
    g_object_unref(decision);
  }
  // Another refusal during the restart asks for one more.
  if (self.due_) {
    self.due_ = false;
    self.proxy_login_refused();
  }
}

}  // namespace tavrin::engine
