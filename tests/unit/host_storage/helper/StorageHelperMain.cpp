// The sub-process entry of the page tests' helper module, shaped like the program's sub-process
// `main`. The one test-only step: the store's home is the test's throw-away directory, named by
// the test process in TAVRIN_TEST_STORAGE_HOME (web processes inherit its environment).

#include <cstdlib>

#include "helper/StorageTestApp.h"
#include "include/cef_app.h"
#include "include/wrapper/cef_library_loader.h"
#include "shared_storage/io/IOFile.h"

int main(int argc, char** argv) {
    const char* home = std::getenv("TAVRIN_TEST_STORAGE_HOME");
    // Without a throw-away home the test must not touch the user's own values.
    if (home == nullptr || *home == '\0') return 1;
    zeph::shared_storage::io::IOFile::set_home_for_tests(home);
    CefScopedLibraryLoader loader;
    if (!loader.LoadInHelper()) return 1;
    CefMainArgs args(argc, argv);
    CefRefPtr<CefApp> app = new tavrin::test::StorageTestApp();
    return CefExecuteProcess(args, app, nullptr);
}
