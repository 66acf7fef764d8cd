#pragma once

#include <memory>

#include "include/internal/cef_types.h"

namespace zeph {
namespace browser {
class Browser;

/// Starts the engine with the session's settings, runs the message loop with the local-callback
/// service beside it, and shuts the engine down. Main thread only: initialize, run, destroy, once
/// each and in this order.
class BrowserRunner {
public:
    /// Refers to the runner's copy of the Browser (see Browser::get_runner).
    explicit BrowserRunner(std::weak_ptr<Browser> browser);
    BrowserRunner(const BrowserRunner&) = default;
    BrowserRunner(BrowserRunner&&) = default;

    /// CEF settings from the configuration, then CefInitialize with `args`. False when the
    /// engine did not start (or the Browser is gone).
    bool initialize(const CefMainArgs& args);
    /// Runs the local-callback service on a pool thread and the message loop until it quits.
    void run();
    /// CefShutdown.
    void destroy();

private:
    std::weak_ptr<Browser> browser;
};

} // namespace browser
} // namespace zeph
