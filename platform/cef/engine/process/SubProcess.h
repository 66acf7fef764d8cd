#pragma once
/// The web-process side's start, defined by engine/renderer/ (a weak fallback reports that it is
/// missing and returns 1).

#include "include/cef_app.h"

namespace tavrin::engine {

/// Wires `app`'s CefRenderProcessHandler to WebKit in this web process; the exit code (0: set up).
int run_renderer_process(const CefMainArgs& args, CefRefPtr<CefApp> app);

}  // namespace tavrin::engine
