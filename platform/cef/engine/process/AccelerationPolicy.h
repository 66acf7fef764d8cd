#pragma once
/// Whether WebKit composites pages with the GPU: decided once per process from the display.

typedef struct _GdkDisplay GdkDisplay;

namespace tavrin::engine {

class AccelerationPolicy {
 public:
  /// What the engine sets on each view's settings.
  enum Choice {
    keep_default,  ///< WebKit's own policy (a GPU-rendered desktop: CSS 3D, video and WebGL use it)
    never,         ///< no accelerated compositing (a display that renders in software)
    always,        ///< accelerated compositing, forced
  };

  /// Forces the choice when set to "never" or "always" (any other value: decided by the display).
  static constexpr const char* kEnvironment = "TAVRIN_HARDWARE_ACCELERATION";

  /// Main thread, once GTK has opened `display`: the choice for it and this environment.
  static Choice for_display(GdkDisplay* display);

  /// The rule: `forced` is kEnvironment's value, `libgl_software` LIBGL_ALWAYS_SOFTWARE's (either
  /// may be null); `x11` tells an X11 display, `x11_direct_rendering` whether its server offers
  /// direct rendering to clients (the DRI3 or DRI2 extension), which a server that renders in
  /// software (Xvfb, VNC and most remote-desktop servers) lacks. A Wayland display keeps WebKit's
  /// default unless something says software.
  static Choice choose(const char* forced, const char* libgl_software, bool x11, bool x11_direct_rendering);

  AccelerationPolicy() = delete;
};

}  // namespace tavrin::engine
