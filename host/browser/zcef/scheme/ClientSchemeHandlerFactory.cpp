/*
 * Gives CEF a new handler per request, because a handler holds one answer's body and read position
 * and so cannot serve a second request.
 */
#include "browser/zcef/scheme/ClientSchemeHandlerFactory.h"

#include "browser/zcef/scheme/ClientSchemeHandler.h"

namespace zeph {
namespace browser {
namespace zcef {
namespace scheme {

CefRefPtr<CefResourceHandler> ClientSchemeHandlerFactory::Create(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                                 const CefString&, CefRefPtr<CefRequest>) {
    return new ClientSchemeHandler();
}

} // namespace scheme
} // namespace zcef
} // namespace browser
} // namespace zeph
