/*
 * Converts strings in both directions without losing code units, by moving them through a
 * Uint16Array. Two small JavaScript functions do the step between array and string; they are
 * compiled once per context and cached on it. ToJs has a shortcut for plain ASCII, while FromJs
 * always uses the array.
 */
#include "renderer/JscString.h"

#include <cstring>

namespace tavrin::renderer {
namespace {

// Each key names one cached function on the context, so the two must differ.
constexpr const char* kToUnitsKey = "tavrin-utf16-to-units";
constexpr const char* kFromUnitsKey = "tavrin-utf16-from-units";

// Copies a string's code units into a Uint16Array.
constexpr const char* kToUnitsSource =
    "(function (s) { const a = new Uint16Array(s.length);"
    " for (let i = 0; i < s.length; i++) a[i] = s.charCodeAt(i); return a; })";
// Builds a string from a Uint16Array in slices, so long texts stay below the argument limit.
constexpr const char* kFromUnitsSource =
    "(function (a) { let s = ''; for (let i = 0; i < a.length; i += 8192)"
    " s += String.fromCharCode.apply(null, a.subarray(i, i + 8192)); return s; })";

// Plain ASCII without NUL goes through the UTF-8 interface unchanged; everything else takes the
// typed-array path.
bool is_plain_ascii(const std::u16string& s) {
  // NUL is excluded because the shortcut passes a C string, which would end there.
  for (char16_t c : s)
    if (c == 0 || c > 0x7F) return false;
  return true;
}

}  // namespace

JSCValue* JscString::CachedFunction(JSCContext* context, const char* key, const char* source) {
  auto* fn = static_cast<JSCValue*>(g_object_get_data(G_OBJECT(context), key));
  if (!fn) {
    fn = jsc_context_evaluate(context, source, -1);
    // The context now owns the reference and drops it when it is destroyed, so callers must not
    // unref the result.
    g_object_set_data_full(G_OBJECT(context), key, fn, g_object_unref);
  }
  return fn;
}

JSCValue* JscString::ToJs(JSCContext* context, const CefString& text) {
  const std::u16string units = text.ToString16();
  if (is_plain_ascii(units)) {
    // Narrowing loses nothing, as each unit is at most 0x7F.
    std::string ascii(units.begin(), units.end());
    return jsc_value_new_string(context, ascii.c_str());
  }
  JSCValue* array = jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT16, units.size());
  // The size is in bytes: three code units fill six.
  if (!units.empty()) std::memcpy(jsc_value_typed_array_get_data(array, nullptr), units.data(), units.size() * 2);
  JSCValue* result = jsc_value_function_call(CachedFunction(context, kFromUnitsKey, kFromUnitsSource), JSC_TYPE_VALUE, array,
                                             G_TYPE_NONE);
  g_object_unref(array);
  return result;
}

CefString JscString::FromJs(JSCValue* value) {
  // Null and non-strings give the same result as an empty JavaScript string.
  if (!value || !jsc_value_is_string(value)) return CefString();
  JSCContext* context = jsc_value_get_context(value);
  JSCValue* array = jsc_value_function_call(CachedFunction(context, kToUnitsKey, kToUnitsSource), JSC_TYPE_VALUE, value,
                                            G_TYPE_NONE);
  std::u16string units;
  if (array && jsc_value_is_typed_array(array)) {
    gsize length = 0;
    // `length` counts elements, not bytes, so it is the number of code units.
    auto* data = static_cast<const char16_t*>(jsc_value_typed_array_get_data(array, &length));
    // Copies the units, as the data belongs to `array`, released below.
    if (data && length) units.assign(data, length);
  }
  if (array) g_object_unref(array);
  return CefString(units);
}

}  // namespace tavrin::renderer
