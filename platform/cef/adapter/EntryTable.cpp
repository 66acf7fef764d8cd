#include "adapter/EntryTable.h"

#include <dlfcn.h>
#include <climits>
#include <cstring>
#include <link.h>
#include <string>
#include <unistd.h>

namespace tavrin::cef::adapter {

namespace {
void* g_handle = nullptr;

// Resolves one symbol; prints the dlsym failure in the program's wording.
template <typename F>
bool resolve(void* handle, const char* name, F& slot) {
  // Clears any older error, so that the text read below belongs to this dlsym call.
  dlerror();
  void* sym = dlsym(handle, name);
  if (!sym) {
    const char* err = dlerror();
    std::fprintf(stderr, "dlsym %s: %s\n", name, err ? err : "symbol is null");
    return false;
  }
  slot = reinterpret_cast<F>(sym);
  return true;
}

bool resolve_all(void* handle, EntryTable& t) {
  if (!resolve(handle, "cef_api_hash", t.cef_api_hash)) return false;
#define TAVRIN_CEF_ENTRY(name, ret, params) \
  if (!resolve(handle, #name, t.name)) return false;
#include "adapter/entry_points.def"
#undef TAVRIN_CEF_ENTRY
  return true;
}

// The directory of the file this code was linked into: the executable, or the module (the
// sub-process role runs inside WebKit's web process as a loaded module).
std::string own_directory() {
  Dl_info info{};
  link_map* map = nullptr;
  std::string file;
  // For the main executable the loader leaves l_name empty; the link in /proc is read instead.
  if (dladdr1(reinterpret_cast<void*>(&own_directory), &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) &&
      map && map->l_name && map->l_name[0] != '\0') {
    file = map->l_name;
  } else {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return {};
    file.assign(buf, static_cast<std::size_t>(n));
  }
  char real[PATH_MAX];
  if (!realpath(file.c_str(), real)) return {};
  std::string path(real);
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  // "/a/b/prog" gives "/a/b", while "/prog" has its last slash at 0 and gives "/".
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}
}  // namespace

EntryTable& entries() {
  static EntryTable table;
  return table;
}

bool api_hash_matches() {
  const char* hash = require(entries().cef_api_hash, "cef_api_hash")(0);
  if (hash && std::strcmp(hash, CEF_API_HASH_PLATFORM) == 0) return true;
  std::fprintf(stderr, "CEF API hash mismatch: the framework has %s, the program expects %s\n",
               hash ? hash : "(none)", CEF_API_HASH_PLATFORM);
  return false;
}

}  // namespace tavrin::cef::adapter

using tavrin::cef::adapter::entries;
using tavrin::cef::adapter::EntryTable;

int cef_load_library(const char* path) {
  if (tavrin::cef::adapter::g_handle || !path) return 0;
  // Lazy binding: the framework and the engine's libraries it pulls in have many thousands of
  // symbols the program never calls, and binding them all at load costs start-up time. The entry
  // points are still looked up at once below, so a framework that lacks one fails here.
  void* handle = dlopen(path, RTLD_LAZY | RTLD_LOCAL);
  if (!handle) {
    const char* err = dlerror();
    std::fprintf(stderr, "dlopen %s: %s\n", path, err ? err : "unknown error");
    return 0;
  }
  EntryTable table;
  if (!tavrin::cef::adapter::resolve_all(handle, table)) {
    dlclose(handle);
    return 0;
  }
  entries() = table;
  tavrin::cef::adapter::g_handle = handle;
  return 1;
}

int cef_unload_library() {
  if (!tavrin::cef::adapter::g_handle) return 0;
  // Emptied before the code is unmapped: a later call then aborts with a message instead of
  // jumping to an address that is gone.
  entries() = EntryTable();
  int rc = dlclose(tavrin::cef::adapter::g_handle);
  tavrin::cef::adapter::g_handle = nullptr;
  return rc == 0 ? 1 : 0;
}

CefScopedLibraryLoader::~CefScopedLibraryLoader() {
  if (loaded_) cef_unload_library();
}

bool CefScopedLibraryLoader::Load(bool helper) {
  if (loaded_) return false;
  std::string dir = tavrin::cef::adapter::own_directory();
  if (dir.empty()) {
    std::fprintf(stderr, "App does not have the expected bundle structure.\n");
    return false;
  }
  // With dir "/a/b/c/d" a helper looks under "/a", three levels up, and the main program under
  // "/a/b/c/Frameworks".
  std::string path = dir + (helper ? "/../../.." : "/../Frameworks") +
                     "/Chromium Embedded Framework.framework/Chromium Embedded Framework";
  if (!cef_load_library(path.c_str())) {
    std::fprintf(stderr, "Failed to load the CEF framework.\n");
    return false;
  }
  loaded_ = true;
  return true;
}
