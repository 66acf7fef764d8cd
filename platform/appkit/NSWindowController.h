#pragma once

#include <memory>
#include <string>

#include "appkit/NSObject.h"
#include "appkit/NSWindow.h"

/// NSWindowController: owns a window made from a window description, a GtkBuilder file whose
/// object "window" is the GtkWindow and whose object "contentView" (or else the window's
/// child) is the content view. The description is loaded on the first call of window(), which
/// then calls windowDidLoad. Main thread only.
class NSWindowController : public NSObject {
 public:
  /// initWithWindowNibName: the description "<name>.ui" (or "<name>") among the main bundle's
  /// resources.
  explicit NSWindowController(const std::string& windowNibName);
  /// initWithWindowNibPath:owner: the description at `windowNibPath`.
  NSWindowController(const std::string& windowNibPath, NSObject* owner);
  ~NSWindowController() override;

  /// The window, loaded on first access; nullptr when the description cannot be loaded (the
  /// reason is logged with NSLog) or there is no display.
  NSWindow* window();
  /// True once the description has been loaded.
  bool isWindowLoaded() const { return window_ != nullptr; }
  /// Loads the window if needed and shows it in front with the keyboard focus.
  void showWindow(NSObject* sender);
  /// Closes the window.
  void close();
  /// The description's name (empty when made from a path) and its file.
  const std::string& windowNibName() const { return nib_name_; }
  const std::string& windowNibPath() const { return nib_path_; }

  /// Called just before the description is loaded.
  virtual void windowWillLoad() {}
  /// Called once the window has been loaded.
  virtual void windowDidLoad() {}

 private:
  void load();

  const std::string nib_name_;
  std::string nib_path_;
  bool load_tried_ = false;
  std::shared_ptr<NSWindow> window_;
};
