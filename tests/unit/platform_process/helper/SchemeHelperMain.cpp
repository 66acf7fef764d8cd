// The sub-process entry of the scheme test's helper module: the shape of a program's entry.

#include "helper/SchemeRecordingApp.h"
#include "include/cef_app.h"
#include "include/wrapper/cef_library_loader.h"

int main(int argc, char** argv) {
  CefScopedLibraryLoader loader;
  if (!loader.LoadInHelper()) return 1;
  CefMainArgs args(argc, argv);
  CefRefPtr<CefApp> app = new tavrin::test::SchemeRecordingApp();
  return CefExecuteProcess(args, app, nullptr);
}
