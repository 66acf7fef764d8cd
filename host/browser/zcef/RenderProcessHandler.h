#pragma once

#include <memory>
#include <string>

#include "include/cef_render_process_handler.h"
#include "include/wrapper/cef_message_router.h"

namespace zeph {
namespace browser {
class BrowserSession;
}
} // namespace zeph

namespace zeph {
namespace browser {
namespace zcef {

/// The program's part inside each render (web) process: registers the page wrapper script, gives
/// every page context the read-only "corvantis_extension" object and connects the render side of
/// the message router ("zephQuery", "zephCancelQuery"). CEF calls every operation on the render
/// process's main (renderer) thread.
class RenderProcessHandler : public CefRenderProcessHandler {
public:
    /// `router` is the render side of the page query bridge; `session` is kept, not used here.
    RenderProcessHandler(std::shared_ptr<zeph::browser::BrowserSession> session,
                         CefRefPtr<CefMessageRouterRendererSide> router);

    /// Takes the wrapper script from element 0 of the start data (absent: an empty script).
    void OnRenderThreadCreated(CefRefPtr<CefListValue> extra_info) override;
    /// Registers the wrapper script as the extension "v8/corvantis-corvantis".
    void OnWebKitInitialized() override;
    /// Installs the router's window functions and a fresh read-only "corvantis_extension".
    void OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                          CefRefPtr<CefV8Context> context) override;
    /// Lets the router cancel the context's pending queries.
    void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                           CefRefPtr<CefV8Context> context) override;
    /// The router's answers to page queries; true when the router took the message.
    bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                  CefProcessId source_process, CefRefPtr<CefProcessMessage> message) override;

private:
    CefRefPtr<CefMessageRouterRendererSide> router;
    std::shared_ptr<zeph::browser::BrowserSession> session;
    // Set once in OnRenderThreadCreated, before WebKit is initialised.
    std::string wrapper_script;

    IMPLEMENT_REFCOUNTING(RenderProcessHandler);
};

} // namespace zcef
} // namespace browser
} // namespace zeph
