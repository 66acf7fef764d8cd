/*
 * Makes JavaScript values in whichever context is current and answers which context that is. The
 * simple makers pass a small function to one shared helper, which finds the context, calls the
 * function and adopts the new value. The static functions of CefV8Value and CefV8Context at the
 * end forward to these makers, so both routes follow the same rule: no current context, no value.
 */
#include "renderer/V8Factory.h"

#include "renderer/JscString.h"
#include "renderer/V8ContextImpl.h"
#include "renderer/V8ValueImpl.h"

namespace tavrin::renderer {
namespace {

// The result is borrowed and meant for immediate use. It is nullptr without a current context, and
// also when the entered context has been invalidated, since such a wrapper stays on the stack but
// has no JSCContext.
JSCContext* current_jsc() {
  CefRefPtr<V8ContextImpl> context = V8ContextImpl::Current();
  return context ? context->jsc() : nullptr;
}

// `fn` must return a reference that the caller owns, because Adopt takes it over without adding
// one.
template <typename Make>
CefRefPtr<CefV8Value> make(Make&& fn) {
  JSCContext* context = current_jsc();
  if (!context) return nullptr;
  return V8ValueImpl::Adopt(fn(context));
}

}  // namespace

CefRefPtr<CefV8Value> V8Factory::Undefined() { return make(jsc_value_new_undefined); }
CefRefPtr<CefV8Value> V8Factory::Null() { return make(jsc_value_new_null); }

CefRefPtr<CefV8Value> V8Factory::Bool(bool value) {
  return make([value](JSCContext* c) { return jsc_value_new_boolean(c, value); });
}

CefRefPtr<CefV8Value> V8Factory::Int(int32 value) {
  return make([value](JSCContext* c) { return jsc_value_new_number(c, value); });
}

CefRefPtr<CefV8Value> V8Factory::Double(double value) {
  return make([value](JSCContext* c) { return jsc_value_new_number(c, value); });
}

CefRefPtr<CefV8Value> V8Factory::String(const CefString& value) {
  return make([&value](JSCContext* c) { return JscString::ToJs(c, value); });
}

CefRefPtr<CefV8Value> V8Factory::Object() {
  return make([](JSCContext* c) { return jsc_value_new_object(c, nullptr, nullptr); });
}

CefRefPtr<CefV8Value> V8Factory::Array(int length) {
  return make([length](JSCContext* c) {
    JSCValue* array = jsc_value_new_array(c, G_TYPE_NONE);
    // The array starts empty, and setting its length adds no elements: a length of 3 gives three
    // holes that read as undefined. Zero or a negative length leaves the array empty.
    if (length > 0) {
      JSCValue* n = jsc_value_new_number(c, length);
      jsc_value_object_set_property(array, "length", n);
      g_object_unref(n);
    }
    return array;
  });
}

CefRefPtr<CefV8Value> V8Factory::Function(const CefString& name, CefRefPtr<CefV8Handler> handler) {
  // This skips the shared helper because NewFunction checks for a null context itself, along with
  // a null handler.
  return V8ValueImpl::NewFunction(current_jsc(), name, handler);
}

CefRefPtr<CefV8Context> V8Factory::CurrentContext() { return V8ContextImpl::Current(); }
CefRefPtr<CefV8Context> V8Factory::EnteredContext() { return V8ContextImpl::Entered(); }
bool V8Factory::InContext() { return V8ContextImpl::Current() != nullptr; }

// The new context is not entered. A caller has to enter it before the Create* functions make their
// values in it.
CefRefPtr<CefV8Context> V8Factory::StandaloneContext() {
  JSCContext* jsc = jsc_context_new();
  CefRefPtr<CefV8Context> context = V8ContextImpl::Wrap(jsc).get();
  g_object_unref(jsc);  // the wrapper holds it
  return context;
}

}  // namespace tavrin::renderer

// The API's statics inside the framework (the program's copies in the adapter reach the same
// makers through the framework's entry points).

CefRefPtr<CefV8Value> CefV8Value::CreateUndefined() { return tavrin::renderer::V8Factory::Undefined(); }
CefRefPtr<CefV8Value> CefV8Value::CreateNull() { return tavrin::renderer::V8Factory::Null(); }
CefRefPtr<CefV8Value> CefV8Value::CreateBool(bool value) { return tavrin::renderer::V8Factory::Bool(value); }
CefRefPtr<CefV8Value> CefV8Value::CreateInt(int32 value) { return tavrin::renderer::V8Factory::Int(value); }
// Going through Double keeps the upper half of the range: 3000000000 does not fit an int32 but is
// exact as a double, and IsUInt still accepts it.
CefRefPtr<CefV8Value> CefV8Value::CreateUInt(uint32 value) { return tavrin::renderer::V8Factory::Double(value); }
CefRefPtr<CefV8Value> CefV8Value::CreateDouble(double value) { return tavrin::renderer::V8Factory::Double(value); }
CefRefPtr<CefV8Value> CefV8Value::CreateString(const CefString& value) {
  return tavrin::renderer::V8Factory::String(value);
}
CefRefPtr<CefV8Value> CefV8Value::CreateObject(CefRefPtr<CefV8Accessor>, CefRefPtr<CefV8Interceptor>) {
  return tavrin::renderer::V8Factory::Object();
}
CefRefPtr<CefV8Value> CefV8Value::CreateArray(int length) { return tavrin::renderer::V8Factory::Array(length); }
CefRefPtr<CefV8Value> CefV8Value::CreateFunction(const CefString& name, CefRefPtr<CefV8Handler> handler) {
  return tavrin::renderer::V8Factory::Function(name, handler);
}
CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext() { return tavrin::renderer::V8Factory::CurrentContext(); }
CefRefPtr<CefV8Context> CefV8Context::GetEnteredContext() { return tavrin::renderer::V8Factory::EnteredContext(); }
bool CefV8Context::InContext() { return tavrin::renderer::V8Factory::InContext(); }
CefRefPtr<CefV8Context> CefV8Context::CreateStandalone() { return tavrin::renderer::V8Factory::StandaloneContext(); }
