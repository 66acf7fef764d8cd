/*
 * Passes the browser's App to CefExecuteProcess, which in a sub-process blocks until that process
 * should exit.
 */
#include "browser/BrowserProcess.h"

#include "browser/Browser.h"
#include "browser/zcef/App.h"
#include "include/cef_app.h"

namespace zeph {
namespace browser {

int BrowserProcess::start_process(const CefMainArgs& args, std::shared_ptr<Browser> browser)
{
    CefRefPtr<CefApp> app = browser->get_app().get();
    return CefExecuteProcess(args, app, nullptr);
}

} // namespace browser
} // namespace zeph
