#pragma once

#include <memory>

#include "include/internal/cef_types.h"

namespace zeph {
namespace browser {
class Browser;

/// Hands the application object to CEF in a sub-process.
class BrowserProcess {
public:
    BrowserProcess() = delete;

    /// CefExecuteProcess with `args` and the browser's App: the sub-process's exit code, or a
    /// negative value when the process is not a CEF sub-process.
    static int start_process(const CefMainArgs& args, std::shared_ptr<Browser> browser);
};

} // namespace browser
} // namespace zeph
