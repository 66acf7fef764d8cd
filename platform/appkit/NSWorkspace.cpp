/*
 * Opens URLs in the user's default application through GIO, by way of one shared object that is
 * created on first use and never freed.
 */
#include "appkit/NSWorkspace.h"

#include <gdk/gdk.h>
#include <gio/gio.h>

#include "appkit/NSLog.h"

NSWorkspace* NSWorkspace::sharedWorkspace() {
  static NSWorkspace* const workspace = new NSWorkspace();
  return workspace;
}

bool NSWorkspace::openURL(const std::shared_ptr<NSURL>& url) {
  if (!url || url->scheme().empty()) {
    return false;
  }
  // A launch context from the display passes it and startup notification on to the handler.
  GAppLaunchContext* context = nullptr;
  if (GdkDisplay* display = gdk_display_get_default()) {
    context = G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display));
  }
  GError* error = nullptr;
  gboolean launched =
      g_app_info_launch_default_for_uri(url->absoluteString().c_str(), context, &error);
  if (!launched) {
    NSLog("NSWorkspace openURL: %s", error != nullptr ? error->message : "no handler");
  }
  // Both calls accept null, so this one exit serves a launch without an error and one without a
  // display.
  g_clear_error(&error);
  g_clear_object(&context);
  return launched;
}
