#include "process/AccelerationPolicy.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#endif

#include <cstdlib>
#include <cstring>

namespace tavrin::engine {

namespace {
// True when the X server at `display` offers an extension by this name (one round trip).
#ifdef GDK_WINDOWING_X11
bool has_extension(Display* display, const char* name) {
  int opcode = 0, event = 0, error = 0;
  return XQueryExtension(display, name, &opcode, &event, &error) != 0;
}
#endif
}  // namespace

AccelerationPolicy::Choice AccelerationPolicy::choose(const char* forced, const char* libgl_software, bool x11,
                                                      bool x11_direct_rendering) {
  if (forced && std::strcmp(forced, "never") == 0) return never;
  if (forced && std::strcmp(forced, "always") == 0) return always;
  // Mesa's switch to its software renderer: anything but empty or "0" turns it on.
  if (libgl_software && *libgl_software && std::strcmp(libgl_software, "0") != 0) return never;
  if (x11 && !x11_direct_rendering) return never;
  return keep_default;
}

AccelerationPolicy::Choice AccelerationPolicy::for_display(GdkDisplay* display) {
  bool x11 = false, direct = false;
#ifdef GDK_WINDOWING_X11
  if (display && GDK_IS_X11_DISPLAY(display)) {
    x11 = true;
    Display* xdisplay = gdk_x11_display_get_xdisplay(display);
    direct = has_extension(xdisplay, "DRI3") || has_extension(xdisplay, "DRI2");
  }
#endif
  return choose(std::getenv(kEnvironment), std::getenv("LIBGL_ALWAYS_SOFTWARE"), x11, direct);
}

}  // namespace tavrin::engine
