// The web-process side of the sub-process role: WebKit loads this module (libtavrin-helper.so) into
// each of its web processes as a web-process extension. The shim loads the framework from the
// sub-process location, hands the engine WebKit's extension object and the initialization user
// data, and then runs the module's sub-process entry as if the process had been started with
// ("<module path>", "--type=renderer").

#include <dlfcn.h>
#include <glib.h>
#include <limits.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "include/wrapper/cef_library_loader.h"

/// The module's sub-process entry: the program's (or a test's) `main`, compiled into the module
/// under this name (see tavrin_add_helper_module).
int tavrin_helper_main(int argc, char** argv);

namespace {

constexpr const char* kFramework = "Chromium Embedded Framework.framework/Chromium Embedded Framework";

// This module's own file (resolved), found from the address of this code.
std::string module_path() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&module_path), &info) || !info.dli_fname) return {};
  char real[PATH_MAX];
  return realpath(info.dli_fname, real) ? std::string(real) : std::string(info.dli_fname);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void webkit_web_extension_initialize_with_user_data(
    void* extension, const GVariant* user_data) {
  const std::string module = module_path();
  const std::string dir = module.substr(0, module.rfind('/'));
  if (module.empty() || dir.empty()) {
    std::fprintf(stderr, "App does not have the expected bundle structure.\n");
    return;
  }
  // The sub-process location: three levels above the module's directory.
  const std::string framework = dir + "/../../../" + kFramework;
  // Kept open for the life of the process: the engine's web-process side lives in it. Bound
  // lazily, as in the program: the page waits for this load.
  void* handle = dlopen(framework.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle) {
    std::fprintf(stderr, "dlopen %s: %s\n", framework.c_str(), dlerror());
    return;
  }
  using Initialize = int (*)(void*, void*);
  auto initialize = reinterpret_cast<Initialize>(dlsym(handle, "tavrin_web_extension_initialize"));
  if (!initialize) {
    std::fprintf(stderr, "dlsym tavrin_web_extension_initialize: %s\n", dlerror());
    return;
  }
  initialize(extension, const_cast<GVariant*>(user_data));

  std::string arg0 = module;
  std::string arg1 = "--type=renderer";
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  const int rc = tavrin_helper_main(2, argv);
  if (rc != 0) std::fprintf(stderr, "%s: sub-process entry returned %d\n", module.c_str(), rc);

  // The entry's library loader may unload the framework's entry table when the entry returns,
  // but the render side keeps calling the framework for the life of the process (WebKit owns its
  // loop): load the table again (the framework itself stays mapped through `handle`).
  cef_load_library(framework.c_str());
}
