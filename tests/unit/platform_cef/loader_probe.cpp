// Loads the framework from its bundle location like the program's entries do; exit code 1 when
// that fails. Argument "helper": the sub-process location, else the browser-host one.
#include <cstring>

#include "include/wrapper/cef_library_loader.h"

int main(int argc, char** argv) {
  CefScopedLibraryLoader loader;
  bool helper = argc > 1 && std::strcmp(argv[1], "helper") == 0;
  if (!(helper ? loader.LoadInHelper() : loader.LoadInMainProcess())) return 1;
  return 0;
}
