#pragma once

#include "include/cef_scheme.h"

namespace zeph {
namespace browser {
namespace zcef {
namespace scheme {

/// Makes a fresh ClientSchemeHandler for every "client" request (CEF's IO thread).
class ClientSchemeHandlerFactory : public CefSchemeHandlerFactory {
public:
    /// A new handler in its initial state; the arguments are not read.
    CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                         const CefString& scheme_name, CefRefPtr<CefRequest> request) override;

private:
    IMPLEMENT_REFCOUNTING(ClientSchemeHandlerFactory);
};

} // namespace scheme
} // namespace zcef
} // namespace browser
} // namespace zeph
