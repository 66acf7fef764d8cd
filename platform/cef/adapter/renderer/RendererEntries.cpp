// The program-side C++ API of the web-process side and the message router.
#include "adapter/EntryTable.h"

// As with the other calls here, the hash is not compared again; a process with no framework loaded
// aborts inside TAVRIN_CEF_CALL.
CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext() {
  return TAVRIN_CEF_CALL(cef_v8_context_get_current_context);
}
CefRefPtr<CefV8Context> CefV8Context::GetEnteredContext() {
  return TAVRIN_CEF_CALL(cef_v8_context_get_entered_context);
}
bool CefV8Context::InContext() { return TAVRIN_CEF_CALL(cef_v8_context_in_context) != 0; }
CefRefPtr<CefV8Context> CefV8Context::CreateStandalone() { return TAVRIN_CEF_CALL(cef_v8_context_create_standalone); }

CefRefPtr<CefV8Value> CefV8Value::CreateUndefined() { return TAVRIN_CEF_CALL(cef_v8_value_create_undefined); }
CefRefPtr<CefV8Value> CefV8Value::CreateNull() { return TAVRIN_CEF_CALL(cef_v8_value_create_null); }
// The flag crosses the C boundary as 1 or 0, the reverse of the "!= 0" used where a result comes
// back.
CefRefPtr<CefV8Value> CefV8Value::CreateBool(bool value) {
  return TAVRIN_CEF_CALL(cef_v8_value_create_bool, value ? 1 : 0);
}
CefRefPtr<CefV8Value> CefV8Value::CreateInt(int32 value) { return TAVRIN_CEF_CALL(cef_v8_value_create_int, value); }
CefRefPtr<CefV8Value> CefV8Value::CreateUInt(uint32 value) { return TAVRIN_CEF_CALL(cef_v8_value_create_uint, value); }
CefRefPtr<CefV8Value> CefV8Value::CreateDouble(double value) {
  return TAVRIN_CEF_CALL(cef_v8_value_create_double, value);
}
CefRefPtr<CefV8Value> CefV8Value::CreateString(const CefString& value) {
  return TAVRIN_CEF_CALL(cef_v8_value_create_string, value);
}
// Both handlers are passed on as they are, null included; what a null one means is decided in the
// framework.
CefRefPtr<CefV8Value> CefV8Value::CreateObject(CefRefPtr<CefV8Accessor> accessor,
                                               CefRefPtr<CefV8Interceptor> interceptor) {
  return TAVRIN_CEF_CALL(cef_v8_value_create_object, accessor, interceptor);
}
CefRefPtr<CefV8Value> CefV8Value::CreateArray(int length) { return TAVRIN_CEF_CALL(cef_v8_value_create_array, length); }
CefRefPtr<CefV8Value> CefV8Value::CreateFunction(const CefString& name, CefRefPtr<CefV8Handler> handler) {
  return TAVRIN_CEF_CALL(cef_v8_value_create_function, name, handler);
}

// An entry point that is served by a fallback from WeakEntries.cpp returns 0 after printing a
// message, which arrives here as false.
bool CefRegisterExtension(const CefString& extension_name, const CefString& javascript_code,
                          CefRefPtr<CefV8Handler> handler) {
  return TAVRIN_CEF_CALL(cef_register_extension, extension_name, javascript_code, handler) != 0;
}

// The two router halves live in different processes and talk by process messages, so both must be
// created with the same config, or a query sent by one is not recognised by the other.
CefRefPtr<CefMessageRouterBrowserSide> CefMessageRouterBrowserSide::Create(const CefMessageRouterConfig& config) {
  return TAVRIN_CEF_CALL(cef_message_router_browser_side_create, config);
}
CefRefPtr<CefMessageRouterRendererSide> CefMessageRouterRendererSide::Create(const CefMessageRouterConfig& config) {
  return TAVRIN_CEF_CALL(cef_message_router_renderer_side_create, config);
}
