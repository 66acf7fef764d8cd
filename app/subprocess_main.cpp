// The program's sub-process entry: WebKit's web processes run it through the sub-process module
// (with "--type=renderer"); the same entry built as a plain executable returns CefExecuteProcess's
// negative result when started without a process type.

#include "TavrinRunner.h"
#include "browser/BrowserProcess.h"
#include "include/cef_app.h"
#include "include/wrapper/cef_library_loader.h"

int main(int argc, char** argv)
{
    CefScopedLibraryLoader loader;
    if (!loader.LoadInHelper())
        return 1;
    CefMainArgs args(argc, argv);
    zeph::TavrinRunner runner;
    return zeph::browser::BrowserProcess::start_process(args, runner.browser);
}
