#pragma once

#include <memory>

#include "browser/BrowserSession.h"
#include "browser/v8/Router.h"
#include "include/cef_request_handler.h"
#include "include/wrapper/cef_message_router.h"

namespace zeph {
namespace browser {
namespace v8 {
namespace callback {
class ProxyCallback;
} // namespace callback
} // namespace v8

namespace zcef {

/// Lets every navigation and resource load proceed with CEF's defaults, tells the message router of
/// ended render processes and shows the error page in their place, and holds the state of the proxy
/// sign-in.
class RequestHandler : public CefRequestHandler {
public:
    /// Keeps the Client's router and the page query bridge's route table.
    RequestHandler(CefRefPtr<CefMessageRouterBrowserSide> router, std::shared_ptr<zeph::browser::v8::Router> routes);

    /// Replaces the session (called by the Client right after construction).
    void set_session(std::shared_ptr<zeph::browser::BrowserSession> session);

    /// UI thread; always false: every navigation proceeds.
    bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
                        bool user_gesture, bool is_redirect) override;
    /// IO thread; a fresh default handler for every request.
    CefRefPtr<CefResourceRequestHandler> GetResourceRequestHandler(CefRefPtr<CefBrowser> browser,
                                                                   CefRefPtr<CefFrame> frame,
                                                                   CefRefPtr<CefRequest> request, bool is_navigation,
                                                                   bool is_download, const CefString& request_initiator,
                                                                   bool& disable_default_handling) override;
    /// The page the main frame shows when a proxy asks for credentials that the keychain cannot give.
    static const char* const proxy_page;

    /// The engine's UI thread: a proxy challenge is answered from the keychain item, or the main
    /// frame shows the sign-in page and the challenge is canceled (true either way). A server
    /// challenge is not handled (false).
    bool GetAuthCredentials(CefRefPtr<CefBrowser> browser, const CefString& origin_url, bool isProxy,
                            const CefString& host, int port, const CefString& realm, const CefString& scheme,
                            CefRefPtr<CefAuthCallback> callback) override;
    /// UI thread; the router cancels the browser's pending page queries and the main frame shows
    /// the error page (unless the error page's own process ended). Nothing goes to the host.
    void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, TerminationStatus status) override;

protected:
    CefRefPtr<CefMessageRouterBrowserSide> router;
    /// The route table where the proxy sign-in registers its route.
    std::shared_ptr<zeph::browser::v8::Router> routes;
    /// The proxy sign-in's route; empty until the first proxy challenge.
    std::shared_ptr<zeph::browser::v8::callback::ProxyCallback> proxy_callback;
    std::shared_ptr<zeph::browser::BrowserSession> session;
    /// Whether the stored credentials are offered on the next proxy challenge. Only
    /// GetAuthCredentials (UI thread) touches it and proxy_callback.
    bool use_keychain = true;

private:
    IMPLEMENT_REFCOUNTING(RequestHandler);
};

} // namespace zcef
} // namespace browser
} // namespace zeph
