/*
 * Creates the render process handler once, in the constructor, around a renderer-side message
 * router, and hands CEF that same handler on each request; the handler's first argument is null
 * here.
 */
#include "helper/StorageTestApp.h"

namespace tavrin::test {

CefMessageRouterConfig storage_router_config() {
    CefMessageRouterConfig config;
    config.js_query_function = "zephQuery";
    config.js_cancel_function = "zephCancelQuery";
    return config;
}

StorageTestApp::StorageTestApp()
    : handler(new zeph::browser::zcef::RenderProcessHandler(
          nullptr, CefMessageRouterRendererSide::Create(storage_router_config()))) {}

CefRefPtr<CefRenderProcessHandler> StorageTestApp::GetRenderProcessHandler() { return handler; }

} // namespace tavrin::test
