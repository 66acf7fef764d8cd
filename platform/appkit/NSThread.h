#pragma once

/// Which thread the caller is on.
class NSThread {
 public:
  /// True on the process's main thread, the one that runs the GTK main loop.
  static bool isMainThread();
};
