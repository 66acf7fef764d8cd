#include "appkit/NSView.h"

#include <gtk/gtk.h>

#include "appkit/NSApplication.h"
#include "appkit/NSWindow.h"

namespace {
/// A new container, with GTK set up first (NSApplication initialises it once).
GtkWidget* newContainer() {
  NSApplication::sharedApplication();
  return gtk_overlay_new();
}
}  // namespace

NSView::NSView() : NSView(newContainer()) {}

NSView::NSView(GtkWidget* container) : container_(GTK_WIDGET(g_object_ref_sink(container))) {
  gtk_widget_show(container_);
}

NSView::~NSView() {
  if (gtk_widget_get_parent(container_) == nullptr) {
    // Take the children out before the container goes: whoever holds a child (the browser
    // engine holds its view) sees it leave and decides itself what becomes of it.
    GList* children = gtk_container_get_children(GTK_CONTAINER(container_));
    for (GList* child = children; child != nullptr; child = child->next) {
      gtk_container_remove(GTK_CONTAINER(container_), GTK_WIDGET(child->data));
    }
    g_list_free(children);
    gtk_widget_destroy(container_);
  }
  g_object_unref(container_);
}

void* NSView::handle() const { return container_; }

NSRect NSView::frame() const {
  int width = gtk_widget_get_allocated_width(container_);
  int height = gtk_widget_get_allocated_height(container_);
  // GTK reports 1 x 1 until the first allocation.
  if ((width <= 1 || height <= 1) && window_ != nullptr) {
    NSSize size = window_->contentSize();
    return NSMakeRect(0, 0, size.width, size.height);
  }
  return NSMakeRect(0, 0, width, height);
}
