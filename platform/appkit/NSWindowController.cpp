/*
 * Finds a window description, builds it with GtkBuilder on the first call of window() and keeps
 * the resulting NSWindow. Subclasses join in through windowWillLoad and windowDidLoad; the second
 * is called only after a successful load.
 */
#include "appkit/NSWindowController.h"

#include <gtk/gtk.h>

#include "appkit/NSApplication.h"
#include "appkit/NSBundle.h"
#include "appkit/NSLog.h"

NSWindowController::NSWindowController(const std::string& windowNibName) : nib_name_(windowNibName) {
  nib_path_ = NSBundle::mainBundle()->pathForResource(windowNibName, "ui");
  if (nib_path_.empty()) {
    nib_path_ = NSBundle::mainBundle()->pathForResource(windowNibName, "");
  }
}

NSWindowController::NSWindowController(const std::string& windowNibPath, NSObject* owner)
    : nib_path_(windowNibPath) {
  (void)owner;  // the description connects no outlets to an owner
}

NSWindowController::~NSWindowController() = default;

NSWindow* NSWindowController::window() {
  if (!load_tried_) {
    // Set before loading, so a failed load is not repeated and a call of window() from
    // windowWillLoad returns nullptr instead of recursing.
    load_tried_ = true;
    load();
  }
  return window_.get();
}

void NSWindowController::load() {
  if (!NSApplication::sharedApplication()->hasDisplay()) {
    NSLog("NSWindowController: no display for window description %s", nib_path_.c_str());
    return;
  }
  if (nib_path_.empty()) {
    NSLog("NSWindowController: no window description named %s", nib_name_.c_str());
    return;
  }
  windowWillLoad();
  GtkBuilder* builder = gtk_builder_new();
  GError* error = nullptr;
  if (!gtk_builder_add_from_file(builder, nib_path_.c_str(), &error)) {
    NSLog("NSWindowController: cannot load window description %s: %s", nib_path_.c_str(),
          error->message);
    g_error_free(error);
    g_object_unref(builder);
    return;
  }
  GObject* window = gtk_builder_get_object(builder, "window");
  if (window == nullptr || !GTK_IS_WINDOW(window)) {
    NSLog("NSWindowController: window description %s has no GtkWindow \"window\"",
          nib_path_.c_str());
    g_object_unref(builder);
    return;
  }
  GObject* content = gtk_builder_get_object(builder, "contentView");
  // NSWindow and NSView take references of their own, so the builder can be released below.
  window_ = std::make_shared<NSWindow>(GTK_WINDOW(window));
  // When "contentView" is the window's direct child, the NSWindow constructor has already wrapped
  // it, and a second wrapper is avoided.
  if (content != nullptr && GTK_IS_CONTAINER(content) &&
      (window_->contentView() == nullptr || window_->contentView()->handle() != content)) {
    window_->setContentView(std::make_shared<NSView>(GTK_WIDGET(content)));
  }
  g_object_unref(builder);
  // Comes last so that overrides find window() and isWindowLoaded() ready.
  windowDidLoad();
}

void NSWindowController::showWindow(NSObject* sender) {
  if (NSWindow* shown = window()) {
    shown->makeKeyAndOrderFront(sender);
  }
}

void NSWindowController::close() {
  // Tests window_ rather than calling window(), so closing never loads a description.
  if (window_) {
    window_->close();
  }
}
