#pragma once

#include <memory>
#include <string>

#include "appkit/NSGeometry.h"
#include "appkit/NSObject.h"
#include "appkit/NSView.h"
#include "appkit/NSWindowDelegate.h"

typedef struct _GtkWindow GtkWindow;
typedef struct _GtkWidget GtkWidget;
typedef struct _GdkMonitor GdkMonitor;

/// NSWindow over a GtkWindow. The window's delete event (the close button, gtk_window_close,
/// performClose) asks the delegate's windowShouldClose; when it agrees the GtkWindow is
/// destroyed, and its destruction calls windowWillClose. Main thread only.
class NSWindow : public NSObject {
 public:
  /// Wraps `window` (takes a reference); its child becomes the content view.
  explicit NSWindow(GtkWindow* window);
  /// A new window with an empty content view of `contentSize`.
  explicit NSWindow(NSSize contentSize);
  /// Destroys the GtkWindow if it still exists, without delegate callbacks.
  ~NSWindow() override;

  /// The delegate; not retained (nullptr: none).
  void setDelegate(NSWindowDelegate* delegate) { delegate_ = delegate; }
  NSWindowDelegate* delegate() const { return delegate_; }

  /// Sets the size of the content view (each length at least 1).
  void setContentSize(NSSize size);
  /// The content size last set or configured.
  NSSize contentSize() const { return content_size_; }
  /// Moves the window to the middle of its monitor's work area.
  void center();
  /// `size` made to fit the work area of the window's monitor (its primary one before the window
  /// is shown), with room left for the window manager's frame, so that the whole window, title
  /// bar included, can be on the screen; each length stays at least 1. `size` itself when no
  /// monitor is known.
  NSSize constrainContentSize(NSSize size) const;
  /// Room left around the content for the window manager's frame (title bar and borders), in
  /// pixels; the frame's real size is known only once the window is shown.
  static constexpr int kFrameAllowanceWidth = 16;
  static constexpr int kFrameAllowanceHeight = 64;
  /// Shows the window in front of the others, without asking for the keyboard focus.
  void orderFront(NSObject* sender);
  /// Shows the window in front and gives it the keyboard focus.
  void makeKeyAndOrderFront(NSObject* sender);
  /// Replaces the content view; nullptr removes it. The old view leaves the window at once.
  void setContentView(std::shared_ptr<NSView> view);
  /// The content view, or nullptr.
  NSView* contentView() const { return content_view_.get(); }
  /// The title.
  void setTitle(const std::string& title);
  std::string title() const;
  /// True while shown.
  bool isVisible() const;
  /// Asks the delegate as the close button would, then closes.
  void performClose(NSObject* sender);
  /// Closes without asking the delegate (windowWillClose still runs).
  void close();
  /// True once the window has closed.
  bool isClosed() const { return closed_; }

  /// The GtkWindow.
  GtkWindow* gtkWindow() const { return window_; }
  /// The NSWindow of the top-level window that contains `widget`, or nullptr.
  static NSWindow* windowForWidget(GtkWidget* widget);

 private:
  void attach();
  // The monitor the window is on, else the primary one, else the first; nullptr when none.
  GdkMonitor* monitor() const;
  static int onDelete(GtkWidget* widget, void* event, NSWindow* self);
  static void onDestroy(GtkWidget* widget, NSWindow* self);
  static int onConfigure(GtkWidget* widget, void* event, NSWindow* self);

  GtkWindow* window_;
  NSWindowDelegate* delegate_ = nullptr;
  std::shared_ptr<NSView> content_view_;
  NSSize content_size_;
  bool closed_ = false;
};
