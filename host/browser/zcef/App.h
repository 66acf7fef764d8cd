#pragma once

#include <memory>

#include "browser/zcef/BrowserProcessHandler.h"
#include "browser/zcef/RenderProcessHandler.h"
#include "include/cef_app.h"
#include "include/wrapper/cef_message_router.h"

namespace zeph {
namespace browser {
struct BrowserSession;
namespace zcef {

/// The CefApp of every process of the program: registers the "client" scheme, supplies the
/// browser-process and render-process handlers and owns the render side of the message router.
class App : public CefApp {
public:
    /// Makes the render-side router and both handlers over `session`.
    explicit App(std::shared_ptr<BrowserSession> session);

    /// Registers "client" as standard, display-isolated and CORS-enabled. Every process, on its
    /// main thread.
    void OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar) override;
    /// A new reference to the browser-process handler.
    CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override;
    /// A new reference to the render-process handler.
    CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override;

    /// The browser-process handler in its own type (any thread: set once by the constructor).
    CefRefPtr<BrowserProcessHandler> get_browser_process_handler() const;

private:
    CefRefPtr<CefMessageRouterRendererSide> render_router;
    CefRefPtr<RenderProcessHandler> render_process_handler;
    std::shared_ptr<BrowserSession> session;
    CefRefPtr<BrowserProcessHandler> browser_process_handler;

    IMPLEMENT_REFCOUNTING(App);
};

} // namespace zcef
} // namespace browser
} // namespace zeph
