#pragma once

class NSWindow;
class NSNotification;

/// What a window asks and tells its delegate, on the main thread.
class NSWindowDelegate {
 public:
  virtual ~NSWindowDelegate() = default;
  /// The user (or performClose) asks to close `sender`; false keeps it open.
  virtual bool windowShouldClose(NSWindow* sender) {
    (void)sender;
    return true;
  }
  /// The window is closing ("NSWindowWillCloseNotification", object = the window); it is no
  /// longer usable afterwards.
  virtual void windowWillClose(NSNotification* notification) { (void)notification; }
};
