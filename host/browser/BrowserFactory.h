#pragma once

#include <memory>

#include "include/cef_base.h"
#include "include/views/cef_browser_view.h"

namespace zeph {
namespace browser {
struct BrowserSession;
namespace view {
class AbstractDelegator;
} // namespace view
namespace zcef {
class Client;
} // namespace zcef

/// Makes the program's windows and their browsers. Static state only; main thread only.
class BrowserFactory {
public:
    BrowserFactory() = delete;

    /// Keeps the session.
    static void init(std::shared_ptr<BrowserSession> session);
    /// The main window: a MainWindowDelegator over the factory's session. `view` is not used.
    static CefRefPtr<zcef::Client> create(CefRefPtr<CefBrowserView> view);
    /// A window described by `delegator` with its browser; returns the one Client of the process
    /// (made by the first call). `view` is not used.
    static CefRefPtr<zcef::Client> create(CefRefPtr<CefBrowserView> view,
                                          CefRefPtr<view::AbstractDelegator> delegator);
    /// True when the last create() got a browser from the engine.
    static bool last_create_succeeded();
    /// Drops the Client and the session once no browser is left, before the engine shuts down
    /// (the Client's parts live in the engine's code).
    static void release();

private:
    static std::shared_ptr<BrowserSession> session;
    static CefRefPtr<zcef::Client> client;
    static bool created;
};

} // namespace browser
} // namespace zeph
