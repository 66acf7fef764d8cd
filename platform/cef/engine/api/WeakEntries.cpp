// Fallbacks of the entry points that other parts of the engine define (engine/urlrequest/,
// engine/renderer/): weak, so that their definitions replace these at link time. Each reports that
// the part is missing and fails.
#include <cstdio>

#include "adapter/EntryPoints.h"
#include "process/SubProcess.h"

#define TAVRIN_WEAK __attribute__((weak))

namespace {
template <typename R>
R missing(const char* name) {
  std::fprintf(stderr, "%s: not available in this framework build\n", name);
  return R();
}
}  // namespace

#define TAVRIN_CEF_ENTRY(name, ret, params) \
  TAVRIN_WEAK ret name params { return missing<ret>(#name); }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "adapter/entry_points_urlrequest.def"
#include "adapter/entry_points_renderer.def"
#pragma GCC diagnostic pop
#undef TAVRIN_CEF_ENTRY

namespace tavrin::engine {
TAVRIN_WEAK int run_renderer_process(const CefMainArgs&, CefRefPtr<CefApp>) {
  std::fprintf(stderr, "CefExecuteProcess: the web-process side is not available in this framework build\n");
  return 1;
}
}  // namespace tavrin::engine
