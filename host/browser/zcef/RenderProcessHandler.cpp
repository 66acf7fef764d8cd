/*
 * Prepares the script side of each render process. The wrapper script arrives with the thread's
 * start data, is kept in wrapper_script and becomes a V8 extension when WebKit is ready, so those
 * two callbacks must come in that order. Afterwards each new context gets the router's query
 * functions and an object holding the native extensions. Context releases and process messages are
 * passed on to the router.
 */
#include "browser/zcef/RenderProcessHandler.h"

#include "browser/helper/ListInterpret.h"
#include "browser/v8/ZEPHExtensionRegisterer.h"
#include "include/cef_v8.h"
#include "lib/log/Log.h"

namespace zeph {
namespace browser {
namespace zcef {

RenderProcessHandler::RenderProcessHandler(std::shared_ptr<zeph::browser::BrowserSession> session,
                                           CefRefPtr<CefMessageRouterRendererSide> router)
    : router(std::move(router)), session(std::move(session)) {}

void RenderProcessHandler::OnRenderThreadCreated(CefRefPtr<CefListValue> extra_info) {
    // Reads the value that BrowserProcessHandler::OnRenderProcessThreadCreated stored in the list,
    // and keeps it because the extension can be registered only later.
    wrapper_script = zeph::browser::helper::ListInterpret(extra_info).get_wrapper_script();
    lib::log::Log::log(lib::log::Log::INFO, "%s: Wrapper script %s", "OnRenderThreadCreated", wrapper_script.c_str());
}

void RenderProcessHandler::OnWebKitInitialized() {
    // An empty script is registered all the same; a failed registration changes nothing for pages
    // but the missing script, so its result is not acted on.
    CefRegisterExtension("v8/corvantis-corvantis", CefString(wrapper_script), nullptr);
}

void RenderProcessHandler::OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                            CefRefPtr<CefV8Context> context) {
    lib::log::Log::log(lib::log::Log::INFO, "%s: OnContextCreated", "OnContextCreated");
    // Comes first, so the query functions are installed even when one of the early returns below
    // skips the extension object.
    if (router) router->OnContextCreated(browser, frame, context);
    if (!context) return;

    CefRefPtr<CefV8Value> extensions = CefV8Value::CreateObject(nullptr, nullptr);
    if (!extensions) return;
    // The registrar owns the extensions; the objects they make live on in the context.
    zeph::browser::v8::ZEPHExtensionRegisterer registerer;
    // Each extension becomes a read-only property under its own name, so two with equal names
    // would compete for one slot.
    for (zeph::browser::v8::ZEPHExtension* extension : registerer.get_registered_extensions())
        extensions->SetValue(extension->get_name(), extension->get_v8_object(), V8_PROPERTY_ATTRIBUTE_READONLY);

    CefRefPtr<CefV8Value> global = context->GetGlobal();
    // Attached only after it is filled, and read-only so that page scripts cannot replace it by
    // assignment.
    if (global) global->SetValue("corvantis_extension", extensions, V8_PROPERTY_ATTRIBUTE_READONLY);
}

void RenderProcessHandler::OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                             CefRefPtr<CefV8Context> context) {
    // Lets the router drop the queries still pending in this context, whose callbacks can no
    // longer run.
    if (router) router->OnContextReleased(browser, frame, context);
}

bool RenderProcessHandler::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                    CefProcessId source_process,
                                                    CefRefPtr<CefProcessMessage> message) {
    // False, also without a router, tells CEF that the message was not handled here.
    return router && router->OnProcessMessageReceived(browser, frame, source_process, message);
}

} // namespace zcef
} // namespace browser
} // namespace zeph
