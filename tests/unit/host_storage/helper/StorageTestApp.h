#pragma once
/// The application object of the page tests' web processes: the program's render process handler
/// with the render side of the message router, as the program's own application object makes it.

#include "browser/zcef/RenderProcessHandler.h"
#include "include/cef_app.h"

namespace tavrin::test {

/// The router configuration of the page tests (the program's window functions).
CefMessageRouterConfig storage_router_config();

/// Returns one zeph::browser::zcef::RenderProcessHandler for the whole web process.
class StorageTestApp : public CefApp {
public:
    StorageTestApp();
    CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override;

private:
    CefRefPtr<zeph::browser::zcef::RenderProcessHandler> handler;
    IMPLEMENT_REFCOUNTING(StorageTestApp);
};

} // namespace tavrin::test
