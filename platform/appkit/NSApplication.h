#pragma once

#include <vector>

#include "appkit/NSObject.h"

class NSWindow;

/// NSApplication: the application object, with the windows of the window layer. Made on first
/// use; it initialises GTK on the main thread (a missing display leaves `hasDisplay()` false
/// and windows cannot load). Main thread only, apart from sharedApplication().
class NSApplication : public NSObject {
 public:
  /// The shared application object.
  static NSApplication* sharedApplication();
  /// Makes a T (a subclass) the shared application object, when none exists yet; returns the
  /// shared object.
  template <typename T>
  static NSApplication* sharedApplicationOfClass() {
    install([] { return static_cast<NSApplication*>(new T()); });
    return sharedApplication();
  }

  /// Brings the application's shown windows to the front and gives the key window the focus
  /// (with `flag` even when another application is active).
  void activateIgnoringOtherApps(bool flag);
  /// True once the application has been activated.
  bool isActive() const { return active_; }
  /// True when GTK could open a display.
  bool hasDisplay() const { return has_display_; }
  /// The open windows, in the order they were made.
  const std::vector<NSWindow*>& windows() const { return windows_; }
  /// The window last made key, or nullptr.
  NSWindow* keyWindow() const { return key_window_; }

  /// Window bookkeeping, called by NSWindow.
  void addWindow(NSWindow* window);
  void removeWindow(NSWindow* window);
  void setKeyWindow(NSWindow* window) { key_window_ = window; }

 protected:
  NSApplication();

 private:
  static void install(NSApplication* (*make)());

  bool active_ = false;
  bool has_display_ = false;
  std::vector<NSWindow*> windows_;
  NSWindow* key_window_ = nullptr;
};

/// The shared application, as AppKit's global NSApp.
#define NSApp (NSApplication::sharedApplication())
