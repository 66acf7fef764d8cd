#include "browser/zcef/RequestHandler.h"

#include "browser/zcef/ResourceRequestHandler.h"

namespace zeph {
namespace browser {
namespace zcef {

RequestHandler::RequestHandler(CefRefPtr<CefMessageRouterBrowserSide> router,
                               std::shared_ptr<zeph::browser::v8::Router> routes)
    : router(std::move(router)), routes(std::move(routes)) {}

void RequestHandler::set_session(std::shared_ptr<zeph::browser::BrowserSession> session) {
    this->session = std::move(session);
}

bool RequestHandler::OnBeforeBrowse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest>, bool, bool) {
    return false;
}

CefRefPtr<CefResourceRequestHandler> RequestHandler::GetResourceRequestHandler(CefRefPtr<CefBrowser>,
                                                                               CefRefPtr<CefFrame>,
                                                                               CefRefPtr<CefRequest>, bool, bool,
                                                                               const CefString&, bool&) {
    return new ResourceRequestHandler();
}

void RequestHandler::OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, TerminationStatus) {
    if (router) {
        router->OnRenderProcessTerminated(browser);
    }
}

} // namespace zcef
} // namespace browser
} // namespace zeph
