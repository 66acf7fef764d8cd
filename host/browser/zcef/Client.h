#pragma once

#include <memory>

#include "browser/BrowserSession.h"
#include "browser/v8/AsyncCallbackHandler.h"
#include "browser/zcef/ContextMenuHandler.h"
#include "browser/zcef/DisplayHandler.h"
#include "browser/zcef/LifeSpanHandler.h"
#include "browser/zcef/LoadHandler.h"
#include "browser/zcef/RequestHandler.h"
#include "include/cef_client.h"
#include "include/wrapper/cef_message_router.h"

namespace zeph {
namespace browser {
namespace zcef {

/// The program's one CEF client, shared by the main browser and every popup: owns the browser-side
/// handlers, the message router and the page query bridge with its route table.
class Client : public CefClient {
public:
    /// Builds the handlers, the router and the bridge with its "remote_callback" route. `flag` is
    /// handed to the display handler. UI thread.
    Client(std::shared_ptr<zeph::browser::BrowserSession> session, bool flag);
    /// Takes the bridge out of the router before it goes.
    ~Client() override;

    // The getters may be called on any thread; they only read what the constructor set.
    CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return context_menu_handler; }
    CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return display_handler; }
    CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return life_span_handler; }
    CefRefPtr<CefLoadHandler> GetLoadHandler() override { return load_handler; }
    CefRefPtr<CefRequestHandler> GetRequestHandler() override { return request_handler; }
    /// UI thread: hands the message to the router; true when it was a page query message.
    bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                  CefProcessId source_process, CefRefPtr<CefProcessMessage> message) override;

    /// The life-span handler with its own operations (close_all_browsers, is_closing).
    CefRefPtr<LifeSpanHandler> get_life_span_handler() const { return life_span_handler; }
    /// The browser-side message router.
    CefRefPtr<CefMessageRouterBrowserSide> get_router() const { return router; }
    /// The page query bridge's route table.
    std::shared_ptr<zeph::browser::v8::Router> get_routes() const { return query_handler->get_router(); }

private:
    CefRefPtr<RequestHandler> request_handler;
    CefRefPtr<DisplayHandler> display_handler;
    CefRefPtr<LoadHandler> load_handler;
    CefRefPtr<ContextMenuHandler> context_menu_handler;
    /// Registered with the router, which keeps only a plain pointer to it.
    std::unique_ptr<zeph::browser::v8::AsyncCallbackHandler> query_handler;
    CefRefPtr<CefMessageRouterBrowserSide> router;
    std::shared_ptr<zeph::browser::BrowserSession> session;
    CefRefPtr<LifeSpanHandler> life_span_handler;

    IMPLEMENT_REFCOUNTING(Client);
};

} // namespace zcef
} // namespace browser
} // namespace zeph
