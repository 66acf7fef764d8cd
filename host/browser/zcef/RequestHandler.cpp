#include "browser/zcef/RequestHandler.h"

#include "browser/helper/Credentials.h"
#include "browser/v8/callback/ProxyCallback.h"
#include "browser/zcef/LoadHandler.h"
#include "browser/zcef/ResourceRequestHandler.h"
#include "lib/log/Log.h"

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

// The "client" scheme handler reads this page from resources/pages/proxy.html below the working
// directory, so showing it needs no proxy.
const char* const RequestHandler::proxy_page = "client:///resources/pages/proxy.html";

bool RequestHandler::GetAuthCredentials(CefRefPtr<CefBrowser> browser, const CefString& origin_url, bool isProxy,
                                        const CefString& host, int port, const CefString& realm,
                                        const CefString& scheme, CefRefPtr<CefAuthCallback> callback) {
    (void)realm;
    using zeph::browser::v8::callback::ProxyCallback;
    lib::log::Log::log(lib::log::Log::INFO, "%s: GetAuthCredentials", "GetAuthCredentials");
    if (!isProxy)
        return false;

    // A sign-in since the last challenge: its item is tried once.
    if (proxy_callback && proxy_callback->take_signed_in())
        use_keychain = true;

    if (use_keychain) {
        std::string user;
        std::string password;
        if (zeph::browser::helper::Credentials::read(ProxyCallback::credentials_service, user, password)) {
            callback->Continue(CefString(user), CefString(password));
            // Cleared before returning, so that refused credentials lead to the sign-in page on
            // the next challenge instead of being sent again without end.
            use_keychain = false;
            return true;
        }
    }
    // Until the next sign-in a challenge means the stored item was refused (or there is none).
    use_keychain = false;

    if (routes) {
        std::lock_guard<std::mutex> lock(routes->mutex());
        if (!proxy_callback) {
            // Later challenges keep the values of the first one.
            const std::string return_url = session ? session->config.url : origin_url.ToString();
            // Created and registered once, while `proxy_callback` is still empty; the route table
            // is shared, so its mutex is held during the change.
            proxy_callback =
                std::make_shared<ProxyCallback>(return_url, host.ToString(), port, scheme.ToString());
            routes->add(ProxyCallback::route, proxy_callback);
        }
    }

    CefRefPtr<CefFrame> main_frame = browser ? browser->GetMainFrame() : nullptr;
    if (main_frame)
        main_frame->LoadURL(proxy_page);
    // The challenge is canceled even when there is no main frame to show the page; true tells CEF
    // that it was handled here.
    callback->Cancel();
    return true;
}

void RequestHandler::OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, TerminationStatus status) {
    if (router) {
        router->OnRenderProcessTerminated(browser);
    }
    // The page went with its process and the view stays empty: as after a failed load the window
    // shows the error page, from which the user can try again. The host application is not told.
    CefRefPtr<CefFrame> frame = browser ? browser->GetMainFrame() : nullptr;
    if (!frame) {
        return;
    }
    if (frame->GetURL().ToString() == LoadHandler::error_page) {
        // Loading it again would end the same way, again and again.
        lib::log::Log::log(lib::log::Log::ERROR, "%s: The error page's process ended (%i); the window stays empty",
                           "OnRenderProcessTerminated", static_cast<int>(status));
        return;
    }
    lib::log::Log::log(lib::log::Log::INFO, "%s: The page's process ended (%i); showing the error page",
                       "OnRenderProcessTerminated", static_cast<int>(status));
    frame->LoadURL(LoadHandler::error_page);
}

} // namespace zcef
} // namespace browser
} // namespace zeph
