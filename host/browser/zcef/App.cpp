/*
 * Builds the handlers for both process kinds over one shared session and hands them to CEF on
 * request. Both are created in the constructor whatever the process, and CEF asks for the one it
 * needs. The scheme declared here is served by the factory that BrowserProcessHandler registers
 * later.
 */
#include "browser/zcef/App.h"

#include "browser/Config.h"
#include "browser/zcef/BrowserProcessHandler.h"
#include "browser/zcef/RenderProcessHandler.h"
#include "lib/log/Log.h"

namespace zeph {
namespace browser {
namespace zcef {

using lib::log::Log;

App::App(std::shared_ptr<BrowserSession> session)
    : render_router(CefMessageRouterRendererSide::Create(Config::message_router_config())),
      session(session),
      browser_process_handler(new BrowserProcessHandler(session))
{
    // Made in the body because it takes render_router, which the initializer list has already
    // filled.
    render_process_handler = new RenderProcessHandler(session, render_router);
}

void App::OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar)
{
    Log::log(Log::INFO, "%s: Registering new scheme %s", "OnRegisterCustomSchemes", "client");
    // CEF needs the same scheme declaration in each process, so nothing here depends on the
    // process type.
    registrar->AddCustomScheme("client", CEF_SCHEME_OPTION_STANDARD | CEF_SCHEME_OPTION_DISPLAY_ISOLATED |
                                             CEF_SCHEME_OPTION_CORS_ENABLED);
}

CefRefPtr<CefBrowserProcessHandler> App::GetBrowserProcessHandler()
{
    return browser_process_handler.get();
}

CefRefPtr<CefRenderProcessHandler> App::GetRenderProcessHandler()
{
    return render_process_handler.get();
}

CefRefPtr<BrowserProcessHandler> App::get_browser_process_handler() const
{
    return browser_process_handler;
}

} // namespace zcef
} // namespace browser
} // namespace zeph
