#pragma once

#include <glib.h>

#include <chrono>
#include <functional>
#include <thread>

namespace tavrin::test {

/// Runs the default main context until `done` holds or `limit` passes; returns `done()`.
inline bool spinUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) {
      return false;
    }
    if (!g_main_context_iteration(nullptr, FALSE)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  return true;
}

/// Runs the pending events of the default main context for a short while.
inline void drain(std::chrono::milliseconds period = std::chrono::milliseconds(100)) {
  spinUntil([] { return false; }, period);
}

}  // namespace tavrin::test
