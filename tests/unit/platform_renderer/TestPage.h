#pragma once
/// Helpers of the page tests: the test pages and bounded waits on the main loop.

#include <glib.h>

#include <functional>
#include <string>

namespace tavrin::test {

/// Every wait of the page tests ends after this many seconds.
constexpr int kWaitSeconds = 20;

/// A page whose head script sets window.pageScriptRan and then runs `script`.
inline std::string test_page(const std::string& script) {
  return "<!doctype html><html><head><meta charset='utf-8'><script>window.pageScriptRan = true;\n" + script +
         "</script></head><body></body></html>";
}

/// Runs `pump` (one main-loop turn) until `ready` holds or kWaitSeconds pass; `ready`'s last answer.
inline bool wait_until(const std::function<bool()>& ready, const std::function<void()>& pump) {
  const gint64 end = g_get_monotonic_time() + kWaitSeconds * G_USEC_PER_SEC;
  while (!ready()) {
    if (g_get_monotonic_time() > end) return false;
    pump();
    g_usleep(1000);
  }
  return true;
}

}  // namespace tavrin::test
