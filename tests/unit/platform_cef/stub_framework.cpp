// A framework of stubs: every entry point exists and does nothing. TAVRIN_STUB_HASH sets its API
// hash; cef_initialize answers 1 so that a call that reaches it can be seen.
#include "adapter/EntryPoints.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

const char* cef_api_hash(int) { return TAVRIN_STUB_HASH; }

#define TAVRIN_CEF_ENTRY(name, ret, params) \
  ret name params { return ret(); }
#define cef_initialize cef_initialize_unused
#include "adapter/entry_points.def"
#undef cef_initialize
#undef TAVRIN_CEF_ENTRY

int cef_initialize(const CefMainArgs&, const CefSettings&, CefRefPtr<CefApp>) { return 1; }
