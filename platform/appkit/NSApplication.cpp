#include "appkit/NSApplication.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <mutex>

#include "appkit/NSLog.h"
#include "appkit/NSWindow.h"

namespace {
std::once_flag made;
NSApplication* shared = nullptr;
}  // namespace

NSApplication::NSApplication() {
  // gtk_init_check is a no-op when GTK (for example the browser engine) is already set up.
  has_display_ = gtk_init_check(nullptr, nullptr);
  if (!has_display_) {
    NSLog("NSApplication: cannot open a display (DISPLAY / WAYLAND_DISPLAY)");
  }
}

void NSApplication::install(NSApplication* (*make)()) {
  std::call_once(made, [make] { shared = make(); });
}

NSApplication* NSApplication::sharedApplication() {
  install([] { return new NSApplication(); });
  return shared;
}

void NSApplication::activateIgnoringOtherApps(bool flag) {
  (void)flag;  // there is no other application to ignore: GTK presents our windows either way
  active_ = true;
  for (NSWindow* window : windows_) {
    if (window != key_window_ && window->isVisible()) {
      gtk_window_present(window->gtkWindow());
    }
  }
  if (key_window_ != nullptr && key_window_->isVisible()) {
    gtk_window_present(key_window_->gtkWindow());
  }
}

void NSApplication::addWindow(NSWindow* window) {
  if (std::find(windows_.begin(), windows_.end(), window) == windows_.end()) {
    windows_.push_back(window);
  }
}

void NSApplication::removeWindow(NSWindow* window) {
  windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
  if (key_window_ == window) {
    key_window_ = nullptr;
  }
}
