/*
 * Pairs one GtkWindow with a window object and keeps the two in step through GTK signals. Both
 * constructors call attach(), which stores the object on the GtkWindow, where windowForWidget
 * finds it again, and registers it with the NSApplication. A close request goes from the delete
 * event or performClose through the delegate to the destruction of the GtkWindow, whose destroy
 * signal reaches onDestroy; there closed_ turns true and the delegate is told. The object's own
 * reference keeps window_ valid after that, and closed_ makes later size, title, show and close
 * calls do nothing.
 */
#include "appkit/NSWindow.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

#include "appkit/NSApplication.h"
#include "appkit/NSNotification.h"

namespace {
const char kWindowKey[] = "tavrin-nswindow";

// Rounds to whole pixels, halves away from zero, and never goes below 1: 799.5 gives 800, while
// 0.3 and -20 both give 1.
int lengthOf(CGFloat value) { return std::max(1, static_cast<int>(std::lround(value))); }

/// A new top-level window, with GTK set up first (NSApplication initialises it once).
GtkWidget* newWindow() {
  NSApplication::sharedApplication();
  return gtk_window_new(GTK_WINDOW_TOPLEVEL);
}
}  // namespace

NSWindow::NSWindow(GtkWindow* window) : window_(GTK_WINDOW(g_object_ref(window))) {
  if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(window_))) {
    if (GTK_IS_CONTAINER(child)) {
      content_view_ = std::make_shared<NSView>(child);
      content_view_->window_ = this;
    }
  }
  int width = 0;
  int height = 0;
  // GTK reports -1 for a default size that was never set; the clamp turns that into 0.
  gtk_window_get_default_size(window_, &width, &height);
  content_size_ = NSMakeSize(std::max(width, 0), std::max(height, 0));
  attach();
}

// GTK itself owns the first reference to a new top-level window, so g_object_ref adds this
// object's own, which the destructor gives back.
NSWindow::NSWindow(NSSize contentSize)
    : window_(GTK_WINDOW(g_object_ref(newWindow()))) {
  attach();
  setContentView(std::make_shared<NSView>());
  setContentSize(contentSize);
}

NSWindow::~NSWindow() {
  // The handlers go first, so that destroying the window below cannot reach onDestroy and, through
  // it, the delegate.
  g_signal_handlers_disconnect_by_data(window_, this);
  g_object_set_data(G_OBJECT(window_), kWindowKey, nullptr);
  NSApplication::sharedApplication()->removeWindow(this);
  if (!closed_) {
    closed_ = true;
    gtk_widget_destroy(GTK_WIDGET(window_));
  }
  if (content_view_) {
    content_view_->window_ = nullptr;
    content_view_.reset();
  }
  g_object_unref(window_);
}

void NSWindow::attach() {
  g_object_set_data(G_OBJECT(window_), kWindowKey, this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(onDelete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(onDestroy), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(onConfigure), this);
  NSApplication::sharedApplication()->addWindow(this);
}

int NSWindow::onDelete(GtkWidget*, void*, NSWindow* self) {
  // The delegate may drop its references to this window while it decides.
  std::shared_ptr<NSObject> keep = self->weak_from_this().lock();
  bool allow = self->delegate_ == nullptr || self->delegate_->windowShouldClose(self);
  // FALSE lets GTK go on and destroy the window.
  return allow ? FALSE : TRUE;
}

void NSWindow::onDestroy(GtkWidget*, NSWindow* self) {
  std::shared_ptr<NSObject> keep = self->weak_from_this().lock();
  // GTK may emit "destroy" more than once for a widget; the delegate and the application hear only
  // of the first.
  if (self->closed_) {
    return;
  }
  self->closed_ = true;
  NSApplication::sharedApplication()->removeWindow(self);
  if (self->delegate_ != nullptr) {
    NSNotification notification("NSWindowWillCloseNotification", self);
    self->delegate_->windowWillClose(&notification);
  }
}

int NSWindow::onConfigure(GtkWidget*, void*, NSWindow* self) {
  int width = 0;
  int height = 0;
  gtk_window_get_size(self->window_, &width, &height);
  // Follows resizing by the user or the window manager, so contentSize() reports what is on the
  // screen rather than what was asked for.
  self->content_size_ = NSMakeSize(width, height);
  return FALSE;
}

void NSWindow::setContentSize(NSSize size) {
  if (closed_) {
    return;
  }
  // GTK windows are at least 1 x 1; the description's size request, if any, limits further.
  int width = lengthOf(size.width);
  int height = lengthOf(size.height);
  content_size_ = NSMakeSize(width, height);
  // The default size serves the first showing, the resize a window that is already shown.
  gtk_window_set_default_size(window_, width, height);
  gtk_window_resize(window_, width, height);
}

GdkMonitor* NSWindow::monitor() const {
  GtkWidget* widget = GTK_WIDGET(window_);
  GdkDisplay* display = gtk_widget_get_display(widget);
  GdkMonitor* found = nullptr;
  // The GdkWindow exists only once the widget is realized, so before the first showing the search
  // goes on to the primary monitor, and to the first one on a display that names no primary.
  if (GdkWindow* native = gtk_widget_get_window(widget)) {
    found = gdk_display_get_monitor_at_window(display, native);
  }
  if (found == nullptr) {
    found = gdk_display_get_primary_monitor(display);
  }
  if (found == nullptr) {
    found = gdk_display_get_monitor(display, 0);
  }
  return found;
}

NSSize NSWindow::constrainContentSize(NSSize size) const {
  GdkMonitor* screen = closed_ ? nullptr : monitor();
  if (screen == nullptr) {
    return size;
  }
  GdkRectangle area;
  gdk_monitor_get_workarea(screen, &area);
  // With a work area of 1366 x 728 the limits are 1350 x 664, so a request for 1400 x 600 becomes
  // 1350 x 600. The outer max keeps the limit at 1 on a tiny work area.
  const int width = std::min(lengthOf(size.width), std::max(1, area.width - kFrameAllowanceWidth));
  const int height = std::min(lengthOf(size.height), std::max(1, area.height - kFrameAllowanceHeight));
  return NSMakeSize(width, height);
}

void NSWindow::center() {
  if (closed_) {
    return;
  }
  GdkMonitor* screen = monitor();
  if (screen == nullptr) {
    gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
    return;
  }
  GdkRectangle area;
  gdk_monitor_get_workarea(screen, &area);
  // For 800 x 600 in a 1920 x 1040 work area at (0, 0) the window goes to (560, 220). The frame is
  // not counted in.
  int width = lengthOf(content_size_.width);
  int height = lengthOf(content_size_.height);
  gtk_window_move(window_, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
}

void NSWindow::orderFront(NSObject*) {
  if (closed_) {
    return;
  }
  gtk_widget_show(GTK_WIDGET(window_));
  if (GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window_))) {
    gdk_window_raise(native);
  }
}

void NSWindow::makeKeyAndOrderFront(NSObject*) {
  if (closed_) {
    return;
  }
  gtk_window_present(window_);
  NSApplication::sharedApplication()->setKeyWindow(this);
}

void NSWindow::setContentView(std::shared_ptr<NSView> view) {
  if (view == content_view_) {
    return;
  }
  // Moved out of the field first: content_view_ is already null while GTK unparents the old
  // container, and the old view itself lives until the end of the method.
  std::shared_ptr<NSView> old = std::move(content_view_);
  if (old) {
    if (gtk_widget_get_parent(old->container_) == GTK_WIDGET(window_)) {
      gtk_container_remove(GTK_CONTAINER(window_), old->container_);
    }
    old->window_ = nullptr;
  }
  // A closed window adopts no new view, but the old one is still let go.
  if (view && !closed_) {
    if (view->window_ != nullptr) {
      // A view lives in one window at a time.
      view->window_->setContentView(nullptr);
    }
    // A GTK widget has at most one parent, so the container must leave another one before it is
    // added here. The view's own reference keeps it alive in between.
    if (GtkWidget* parent = gtk_widget_get_parent(view->container_)) {
      gtk_container_remove(GTK_CONTAINER(parent), view->container_);
    }
    gtk_container_add(GTK_CONTAINER(window_), view->container_);
    view->window_ = this;
    content_view_ = std::move(view);
  }
  // The old view may go now; it takes its children out as it goes.
  old.reset();
}

void NSWindow::setTitle(const std::string& title) {
  if (!closed_) {
    gtk_window_set_title(window_, title.c_str());
  }
}

std::string NSWindow::title() const {
  const char* title = gtk_window_get_title(window_);
  return title != nullptr ? title : "";
}

bool NSWindow::isVisible() const { return !closed_ && gtk_widget_get_visible(GTK_WIDGET(window_)); }

void NSWindow::performClose(NSObject*) {
  if (closed_) {
    return;
  }
  // The delegate may release the last shared reference while it decides, and close() still needs
  // this object.
  std::shared_ptr<NSObject> keep = weak_from_this().lock();
  if (delegate_ == nullptr || delegate_->windowShouldClose(this)) {
    close();
  }
}

void NSWindow::close() {
  if (!closed_) {
    // closed_ is not set here: the destroy signal runs onDestroy, which sets it and tells the
    // delegate.
    gtk_widget_destroy(GTK_WIDGET(window_));
  }
}

NSWindow* NSWindow::windowForWidget(GtkWidget* widget) {
  if (widget == nullptr) {
    return nullptr;
  }
  // For a widget outside a window GTK returns the topmost ancestor, which need not be a window,
  // hence the type check. A GtkWindow that no NSWindow is attached to has nothing under the key
  // and gives nullptr.
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  if (!GTK_IS_WINDOW(toplevel)) {
    return nullptr;
  }
  return static_cast<NSWindow*>(g_object_get_data(G_OBJECT(toplevel), kWindowKey));
}
