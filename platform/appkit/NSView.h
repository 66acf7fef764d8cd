#pragma once

#include <memory>

#include "appkit/NSGeometry.h"
#include "appkit/NSObject.h"

typedef struct _GtkWidget GtkWidget;
class NSWindow;

/// NSView: a GTK container that other views (a browser's view) are put into with
/// gtk_container_add; a child fills the view. Main thread only.
class NSView : public NSObject {
 public:
  /// A new, empty view.
  NSView();
  /// Wraps an existing GTK container (takes a reference).
  explicit NSView(GtkWidget* container);
  /// Destroys the container unless it is still inside a window; a child view that the
  /// container held is taken out (unparented) first.
  ~NSView() override;

  /// The native handle to parent other views to: the GtkWidget* of the container.
  void* handle() const;
  /// The view's size (its allocation; before the first allocation, the content size its
  /// window was given) at origin (0, 0).
  NSRect frame() const;
  /// The window whose content view this is, or nullptr.
  NSWindow* window() const { return window_; }

 private:
  friend class NSWindow;
  GtkWidget* container_;
  NSWindow* window_ = nullptr;  // set by NSWindow::setContentView
};
