#include "browser/zcef/Client.h"

#include "browser/v8/callback/RemoteCallback.h"
#include "browser/zcef/Config.h"

namespace zeph {
namespace browser {
namespace zcef {

Client::Client(std::shared_ptr<zeph::browser::BrowserSession> session, bool flag) : session(session) {
    display_handler = new DisplayHandler(flag);
    context_menu_handler = new ContextMenuHandler();
    load_handler = new LoadHandler(session);

    router = CefMessageRouterBrowserSide::Create(zeph::browser::Config::message_router_config());

    // The route is added before the bridge reaches the router, so no query can race the add.
    query_handler = std::make_unique<zeph::browser::v8::AsyncCallbackHandler>();
    query_handler->get_router()->add("remote_callback",
                                     std::make_shared<zeph::browser::v8::callback::RemoteCallback>(session));
    if (router) {
        router->AddHandler(query_handler.get(), true);
    }

    request_handler = new RequestHandler(router, query_handler->get_router());
    request_handler->set_session(session);

    life_span_handler = new LifeSpanHandler(router, session);
}

Client::~Client() {
    // The router may outlive the Client (the handlers share it); it must not keep a dangling pointer.
    if (router) {
        router->RemoveHandler(query_handler.get());
    }
}

bool Client::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                      CefProcessId source_process, CefRefPtr<CefProcessMessage> message) {
    return router && router->OnProcessMessageReceived(browser, frame, source_process, message);
}

} // namespace zcef
} // namespace browser
} // namespace zeph
