// The framework's entry points of the web-process side, the V8 values and the message router.

#include "adapter/EntryPoints.h"

#include "process/SubProcess.h"
#include "renderer/MessageRouterBrowserSide.h"
#include "renderer/MessageRouterRendererSide.h"
#include "renderer/RenderProcess.h"
#include "renderer/V8Factory.h"

using tavrin::renderer::V8Factory;

// The functions from here to cef_v8_value_create_function keep no state of their own; they turn
// C-style arguments and results into those of V8Factory.
CefRefPtr<CefV8Context> cef_v8_context_get_current_context() { return V8Factory::CurrentContext(); }
CefRefPtr<CefV8Context> cef_v8_context_get_entered_context() { return V8Factory::EnteredContext(); }
// The entry point reports a truth value as int, 1 or 0.
int cef_v8_context_in_context() { return V8Factory::InContext() ? 1 : 0; }
CefRefPtr<CefV8Context> cef_v8_context_create_standalone() { return V8Factory::StandaloneContext(); }
CefRefPtr<CefV8Value> cef_v8_value_create_undefined() { return V8Factory::Undefined(); }
CefRefPtr<CefV8Value> cef_v8_value_create_null() { return V8Factory::Null(); }
// Any non-zero value counts as true, so 2 and -1 both give true.
CefRefPtr<CefV8Value> cef_v8_value_create_bool(int value) { return V8Factory::Bool(value != 0); }
CefRefPtr<CefV8Value> cef_v8_value_create_int(int32 value) { return V8Factory::Int(value); }
// Goes through Double because the upper half of the uint32 range doesn't fit an int32: 4294967295
// would turn into -1. A double holds each uint32 value exactly.
CefRefPtr<CefV8Value> cef_v8_value_create_uint(uint32 value) { return V8Factory::Double(value); }
CefRefPtr<CefV8Value> cef_v8_value_create_double(double value) { return V8Factory::Double(value); }
CefRefPtr<CefV8Value> cef_v8_value_create_string(const CefString& value) { return V8Factory::String(value); }
CefRefPtr<CefV8Value> cef_v8_value_create_object(CefRefPtr<CefV8Accessor>, CefRefPtr<CefV8Interceptor>) {
  return V8Factory::Object();
}
CefRefPtr<CefV8Value> cef_v8_value_create_array(int length) { return V8Factory::Array(length); }
CefRefPtr<CefV8Value> cef_v8_value_create_function(const CefString& name, CefRefPtr<CefV8Handler> handler) {
  return V8Factory::Function(name, handler);
}

int cef_register_extension(const CefString& extension_name, const CefString& javascript_code,
                           CefRefPtr<CefV8Handler> handler) {
  // Goes to the RenderProcess singleton, the same object that Attach and Execute below work on, so
  // the three share its state.
  return tavrin::renderer::RenderProcess::instance().RegisterExtension(extension_name, javascript_code, handler) ? 1
                                                                                                                : 0;
}

CefRefPtr<CefMessageRouterBrowserSide> cef_message_router_browser_side_create(const CefMessageRouterConfig& config) {
  return tavrin::renderer::MessageRouterBrowserSide::Make(config);
}

CefRefPtr<CefMessageRouterRendererSide> cef_message_router_renderer_side_create(const CefMessageRouterConfig& config) {
  return tavrin::renderer::MessageRouterRendererSide::Make(config);
}

int tavrin_web_extension_initialize(void* web_extension, void* user_data) {
  // Without an extension there is nothing to attach to, and 0 reports that. The casts below aren't
  // checked: the caller must pass a real WebKitWebExtension and, as user data, a GVariant, the
  // type that Engine hands to WebKit for new web processes.
  if (!web_extension) return 0;
  tavrin::renderer::RenderProcess::instance().Attach(static_cast<WebKitWebExtension*>(web_extension),
                                                     static_cast<GVariant*>(user_data));
  return 1;
}

namespace tavrin::engine {

/// CefExecuteProcess with "--type=renderer" (see process/SubProcess.h): the web-process role.
int run_renderer_process(const CefMainArgs& args, CefRefPtr<CefApp> app) {
  // The result travels back through Engine::execute_process as the process's exit code, so 0 must
  // mean success.
  return tavrin::renderer::RenderProcess::instance().Execute(args.argc, args.argv, app);
}

}  // namespace tavrin::engine
