// The sub-process entry of the page tests' helper module, shaped like a program's sub-process
// `main`: load the framework from the sub-process location, then hand the application to
// CefExecuteProcess. Built both into the module and into a plain executable.

#include "helper/TestRenderApp.h"
#include "include/cef_app.h"
#include "include/wrapper/cef_library_loader.h"

int main(int argc, char** argv) {
  CefScopedLibraryLoader loader;
  if (!loader.LoadInHelper()) return 1;
  CefMainArgs args(argc, argv);
  CefRefPtr<CefApp> app = new tavrin::test::TestApp();
  return CefExecuteProcess(args, app, nullptr);
}
