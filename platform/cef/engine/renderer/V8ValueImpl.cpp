/*
 * Gives JavaScriptCore values the CEF value interface, and lets scripts call native handlers. Each
 * wrapper owns one reference to its JSCValue: Adopt takes a reference over, Unwrap lends the
 * pointer out, and the destructor releases it. NewFunction builds a script function whose calls
 * arrive in call_native, which turns the arguments into wrappers and runs the handler.
 * ExecuteFunction goes the other way, from native code into script, and keeps a thrown exception
 * on the wrapper. Both directions enter the context for the length of the call, so that values
 * made meanwhile belong to it.
 */
#include "renderer/V8ValueImpl.h"

#include <cmath>
#include <limits>
#include <string>

#include "renderer/JscString.h"
#include "renderer/V8ContextImpl.h"

namespace tavrin::renderer {
namespace {

// What a native function keeps: its name and handler. Freed when JavaScriptCore collects it.
struct NativeFunction {
  CefString name;
  // This reference keeps the handler alive for as long as script can call the function, even after
  // the V8ValueImpl that NewFunction returned is gone.
  CefRefPtr<CefV8Handler> handler;
};

// Wraps the native function so it receives `this` as its first argument (JavaScriptCore GLib
// hands variadic callbacks only the arguments), and gives the wrapper the function's name.
constexpr const char* kBindThisSource =
    "(function (native, name) { const f = function () { return native(this, ...arguments); };"
    " Object.defineProperty(f, 'name', { value: name }); return f; })";
constexpr const char* kBindThisKey = "tavrin-bind-this";

constexpr const char* kSameSource = "(function (a, b) { return a === b; })";
constexpr const char* kSameKey = "tavrin-same";

// Runs the handler for one script call. The binding wrapper puts `this` first, so obj.f(1, 2)
// arrives as obj, 1, 2 and becomes `self` = obj with the arguments 1 and 2. Returning nullptr goes
// together with an exception thrown on the context.
JSCValue* call_native(GPtrArray* args, gpointer user_data) {
  auto* native = static_cast<NativeFunction*>(user_data);
  JSCContext* context = jsc_context_get_current();
  // A frame's context that already has a wrapper keeps its browser and frame here; only a context
  // without one gets a wrapper that lacks them.
  CefRefPtr<V8ContextImpl> v8context = V8ContextImpl::Wrap(context);
  ScopedV8Context scope(v8context.get());

  CefRefPtr<CefV8Value> self;
  CefV8ValueList arguments;
  for (guint i = 0; i < args->len; ++i) {
    // The array owns its elements, while Adopt takes over a reference, so each element needs one
    // of its own first.
    auto* value = JSC_VALUE(g_object_ref(g_ptr_array_index(args, i)));
    if (i == 0)
      self = V8ValueImpl::Adopt(value);
    else
      arguments.push_back(V8ValueImpl::Adopt(value));
  }
  CefRefPtr<CefV8Value> retval;
  CefString exception;
  bool handled = native->handler->Execute(native->name, self, arguments, retval, exception);
  // The exception text is checked before `handled`, so it wins even when the handler returned
  // true, and any return value is dropped.
  if (!exception.empty()) {
    jsc_context_throw_exception(context, jsc_exception_new(context, exception.ToString().c_str()));
    return nullptr;
  }
  if (!handled) {
    // A handler that does not know the function must not look like a call that returned nothing.
    std::string message = "Function " + native->name.ToString() + " is not handled";
    jsc_context_throw_exception(context, jsc_exception_new(context, message.c_str()));
    return nullptr;
  }
  // JavaScriptCore takes ownership of the returned value, and `retval` releases its own reference
  // at the end of this function, so an extra one is needed.
  if (JSCValue* result = V8ValueImpl::Unwrap(retval)) return JSC_VALUE(g_object_ref(result));
  return jsc_value_new_undefined(context);
}

void free_native(gpointer user_data) { delete static_cast<NativeFunction*>(user_data); }

}  // namespace

// Copies the text and line, so the object stays usable after the exception is cleared from its
// context. A missing message becomes an empty string, since std::string cannot be built from a
// null pointer.
V8ExceptionImpl::V8ExceptionImpl(JSCException* exception)
    : message_(std::string(jsc_exception_get_message(exception) ? jsc_exception_get_message(exception) : "")),
      line_(static_cast<int>(jsc_exception_get_line_number(exception))) {}

// Makes a new wrapper on every call, even for a JSCValue that already has one. The function name,
// handler and last exception therefore belong to one wrapper and not to the JavaScript value.
CefRefPtr<V8ValueImpl> V8ValueImpl::Adopt(JSCValue* value) {
  if (!value) return nullptr;
  return new V8ValueImpl(value);
}

// The cast also yields nullptr for a null `value`, so callers can pass optional values straight
// in. The pointer is valid only while the wrapper lives.
JSCValue* V8ValueImpl::Unwrap(const CefRefPtr<CefV8Value>& value) {
  auto* impl = dynamic_cast<V8ValueImpl*>(value.get());
  return impl ? impl->value_ : nullptr;
}

// Works in two steps: a variadic native function is made first, then a script function is wrapped
// around it to pass `this` along. Script sees only the outer one.
CefRefPtr<V8ValueImpl> V8ValueImpl::NewFunction(JSCContext* context, const CefString& name,
                                                CefRefPtr<CefV8Handler> handler) {
  if (!context || !handler) return nullptr;
  std::string utf8 = name.ToString();
  JSCValue* native = jsc_value_new_function_variadic(context, utf8.c_str(), G_CALLBACK(call_native),
                                                     new NativeFunction{name, handler}, free_native, JSC_TYPE_VALUE);
  JSCValue* name_value = JscString::ToJs(context, name);
  JSCValue* bound = jsc_value_function_call(JscString::CachedFunction(context, kBindThisKey, kBindThisSource), JSC_TYPE_VALUE, native, JSC_TYPE_VALUE,
                                            name_value, G_TYPE_NONE);
  g_object_unref(name_value);
  // The outer function's closure keeps the native one alive, so the local reference can go.
  g_object_unref(native);
  CefRefPtr<V8ValueImpl> result = Adopt(bound);
  if (result) {
    result->function_name_ = name;
    result->handler_ = handler;
  }
  return result;
}

// `value_` is never null here, because Adopt is the only place that constructs wrappers and it
// turns null away.
V8ValueImpl::~V8ValueImpl() { g_object_unref(value_); }

bool V8ValueImpl::IsValid() { return true; }
bool V8ValueImpl::IsUndefined() { return jsc_value_is_undefined(value_); }
bool V8ValueImpl::IsNull() { return jsc_value_is_null(value_); }
bool V8ValueImpl::IsBool() { return jsc_value_is_boolean(value_); }

// Looks at the number itself, as JavaScript has no separate integer type: 3.0 is an int and 2.5 is
// not, while 2147483648 fails here but passes IsUInt. NaN and the infinities are ruled out first.
bool V8ValueImpl::IsInt() {
  if (!jsc_value_is_number(value_)) return false;
  double d = jsc_value_to_double(value_);
  return std::isfinite(d) && std::trunc(d) == d && d >= std::numeric_limits<int32_t>::min() &&
         d <= std::numeric_limits<int32_t>::max();
}

bool V8ValueImpl::IsUInt() {
  if (!jsc_value_is_number(value_)) return false;
  double d = jsc_value_to_double(value_);
  return std::isfinite(d) && std::trunc(d) == d && d >= 0 && d <= std::numeric_limits<uint32_t>::max();
}

// True for whole numbers too, so code that tells integers from fractions has to ask IsInt or
// IsUInt before this.
bool V8ValueImpl::IsDouble() { return jsc_value_is_number(value_); }
bool V8ValueImpl::IsString() { return jsc_value_is_string(value_); }
bool V8ValueImpl::IsObject() { return jsc_value_is_object(value_); }
bool V8ValueImpl::IsArray() { return jsc_value_is_array(value_); }
bool V8ValueImpl::IsFunction() { return jsc_value_is_function(value_); }

// Two strings with equal text are the same, but two objects are the same only if they are one
// object.
bool V8ValueImpl::IsSame(CefRefPtr<CefV8Value> that) {
  JSCValue* other = Unwrap(that);
  if (!other) return false;
  if (other == value_) return true;
  // Strict equality, computed by the engine itself.
  JSCContext* context = jsc_value_get_context(value_);
  JSCValue* result = jsc_value_function_call(JscString::CachedFunction(context, kSameKey, kSameSource),
                                            JSC_TYPE_VALUE, value_, JSC_TYPE_VALUE, other, G_TYPE_NONE);
  bool equal = result && jsc_value_to_boolean(result);
  if (result) g_object_unref(result);
  return equal;
}

// This and the numeric getters do not convert between types: the string "5" gives false here and 0
// from GetIntValue.
bool V8ValueImpl::GetBoolValue() { return jsc_value_is_boolean(value_) && jsc_value_to_boolean(value_); }

int32 V8ValueImpl::GetIntValue() { return jsc_value_is_number(value_) ? jsc_value_to_int32(value_) : 0; }

uint32 V8ValueImpl::GetUIntValue() {
  return jsc_value_is_number(value_) ? static_cast<uint32>(jsc_value_to_double(value_)) : 0;
}

double V8ValueImpl::GetDoubleValue() { return jsc_value_is_number(value_) ? jsc_value_to_double(value_) : 0.0; }

CefString V8ValueImpl::GetStringValue() { return JscString::FromJs(value_); }

bool V8ValueImpl::HasValue(const CefString& key) {
  if (!jsc_value_is_object(value_)) return false;
  return jsc_value_object_has_property(value_, key.ToString().c_str());
}

bool V8ValueImpl::HasValue(int index) {
  if (!jsc_value_is_object(value_) || index < 0) return false;
  // Property names are strings in JavaScript, so index 7 is looked up as "7".
  return jsc_value_object_has_property(value_, std::to_string(index).c_str());
}

bool V8ValueImpl::DeleteValue(const CefString& key) {
  if (!jsc_value_is_object(value_)) return false;
  return jsc_value_object_delete_property(value_, key.ToString().c_str());
}

// A missing property gives a wrapper around undefined; nullptr means that this value is not an
// object.
CefRefPtr<CefV8Value> V8ValueImpl::GetValue(const CefString& key) {
  if (!jsc_value_is_object(value_)) return nullptr;
  return Adopt(jsc_value_object_get_property(value_, key.ToString().c_str()));
}

// Defines the property instead of assigning it, so no setter runs and an inherited property is
// shadowed. With no attributes it is writable, enumerable and configurable; READONLY alone leaves
// only enumerable, and DONTDELETE alone leaves writable and enumerable. A null `value` is refused,
// not stored as undefined.
bool V8ValueImpl::SetValue(const CefString& key, CefRefPtr<CefV8Value> value, PropertyAttribute attribute) {
  JSCValue* v = Unwrap(value);
  if (!jsc_value_is_object(value_) || !v) return false;
  // Read-only also means not configurable, so a page can neither assign nor redefine the property.
  int flags = 0;
  if (!(attribute & V8_PROPERTY_ATTRIBUTE_READONLY)) flags |= JSC_VALUE_PROPERTY_WRITABLE;
  if (!(attribute & V8_PROPERTY_ATTRIBUTE_DONTENUM)) flags |= JSC_VALUE_PROPERTY_ENUMERABLE;
  if (!(attribute & (V8_PROPERTY_ATTRIBUTE_DONTDELETE | V8_PROPERTY_ATTRIBUTE_READONLY)))
    flags |= JSC_VALUE_PROPERTY_CONFIGURABLE;
  JSCContext* context = jsc_value_get_context(value_);
  jsc_value_object_define_property_data(value_, key.ToString().c_str(), static_cast<JSCValuePropertyFlags>(flags), v);
  // Redefining a non-configurable property raises a TypeError; report it as a failed set.
  if (jsc_context_get_exception(context)) {
    jsc_context_clear_exception(context);
    return false;
  }
  return true;
}

CefRefPtr<CefV8Value> V8ValueImpl::GetValue(int index) {
  if (!jsc_value_is_object(value_) || index < 0) return nullptr;
  return Adopt(jsc_value_object_get_property_at_index(value_, static_cast<guint>(index)));
}

// Unlike the version with a name, this is an ordinary assignment, so writing index 5 of an array
// of length 2 makes its length 6.
bool V8ValueImpl::SetValue(int index, CefRefPtr<CefV8Value> value) {
  JSCValue* v = Unwrap(value);
  if (!jsc_value_is_object(value_) || !v || index < 0) return false;
  jsc_value_object_set_property_at_index(value_, static_cast<guint>(index), v);
  return true;
}

bool V8ValueImpl::GetKeys(std::vector<CefString>& keys) {
  keys.clear();
  if (!jsc_value_is_object(value_)) return false;
  gchar** names = jsc_value_object_enumerate_properties(value_);
  // JavaScriptCore returns null instead of an empty list when nothing is enumerable. The loop and
  // g_strfreev both accept that, and the result is true with no keys.
  for (gchar** p = names; p && *p; ++p) keys.emplace_back(std::string(*p));
  g_strfreev(names);
  return true;
}

int V8ValueImpl::GetArrayLength() {
  if (!jsc_value_is_array(value_)) return 0;
  JSCValue* length = jsc_value_object_get_property(value_, "length");
  int n = length ? jsc_value_to_int32(length) : 0;
  if (length) g_object_unref(length);
  return n;
}

// Functions made by NewFunction answer from the stored name. Others, including such a function
// read back through GetValue, are asked for their script property "name"; a value that is no
// function gives an empty string.
CefString V8ValueImpl::GetFunctionName() {
  if (!function_name_.empty() || !jsc_value_is_function(value_)) return function_name_;
  JSCValue* name = jsc_value_object_get_property(value_, "name");
  CefString result = JscString::FromJs(name);
  if (name) g_object_unref(name);
  return result;
}

// Only the wrapper returned by NewFunction has the handler; another wrapper of the same function
// returns nullptr.
CefRefPtr<CefV8Handler> V8ValueImpl::GetFunctionHandler() { return handler_; }
bool V8ValueImpl::HasException() { return exception_ != nullptr; }
CefRefPtr<CefV8Exception> V8ValueImpl::GetException() { return exception_; }

bool V8ValueImpl::ClearException() {
  exception_ = nullptr;
  return true;
}

// Returns nullptr both when the value is no function and when the script threw; HasException tells
// the two apart, because the previous call's exception is cleared before anything else.
CefRefPtr<CefV8Value> V8ValueImpl::ExecuteFunction(CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments) {
  exception_ = nullptr;
  if (!jsc_value_is_function(value_)) return nullptr;
  JSCContext* context = jsc_value_get_context(value_);
  CefRefPtr<V8ContextImpl> v8context = V8ContextImpl::Wrap(context);
  ScopedV8Context scope(v8context.get());

  // Function.prototype.apply keeps `this`; a missing object means the global object.
  GPtrArray* list = g_ptr_array_new();
  for (const auto& argument : arguments) {
    JSCValue* v = Unwrap(argument);
    // A null argument becomes undefined so that later ones keep their positions. Either way the
    // list owns one reference per entry, which lets the loop below release them all alike.
    g_ptr_array_add(list, v ? g_object_ref(v) : jsc_value_new_undefined(context));
  }
  JSCValue* array = jsc_value_new_array_from_garray(context, list);
  g_ptr_array_foreach(list, [](gpointer p, gpointer) { g_object_unref(p); }, nullptr);
  g_ptr_array_free(list, TRUE);
  JSCValue* self = Unwrap(object);
  // `self` is borrowed from the caller's wrapper, while the global object comes with a reference
  // of its own; keeping them in separate variables shows which one to release.
  JSCValue* global = self ? nullptr : jsc_context_get_global_object(context);
  JSCValue* result = jsc_value_object_invoke_method(value_, "apply", JSC_TYPE_VALUE, self ? self : global,
                                                    JSC_TYPE_VALUE, array, G_TYPE_NONE);
  if (global) g_object_unref(global);
  g_object_unref(array);
  if (JSCException* error = jsc_context_get_exception(context)) {
    exception_ = new V8ExceptionImpl(error);
    // Without this the exception would stay pending, and the next call in this context would be
    // reported as failed.
    jsc_context_clear_exception(context);
    if (result) g_object_unref(result);
    return nullptr;
  }
  return Adopt(result);
}

CefRefPtr<CefV8Value> V8ValueImpl::ExecuteFunctionWithContext(CefRefPtr<CefV8Context> context,
                                                              CefRefPtr<CefV8Value> object,
                                                              const CefV8ValueList& arguments) {
  if (context && !context->IsValid()) return nullptr;
  // ExecuteFunction enters the function's own context on top of this one, so that is the current
  // context while the function runs. A null `context` enters nothing here.
  ScopedV8Context scope(context);
  return ExecuteFunction(object, arguments);
}

}  // namespace tavrin::renderer
