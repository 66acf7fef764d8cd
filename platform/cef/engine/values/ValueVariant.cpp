/*
 * Converts a list tree to a GVariant and back by recursion. On the way out, to_variant boxes what
 * value_to_variant builds for each element, and nested dictionaries go through dict_to_variant. On
 * the way back, value_from_variant picks the CefValue type from the GVariant type alone, so a type
 * added on one side needs its match on the other. The builders take over the floating references
 * of the children, while values pulled from an iterator are owned and released here.
 */
#include "values/ValueVariant.h"

#include "values/Values.h"

namespace tavrin::engine {

namespace {
GVariant* dict_to_variant(CefRefPtr<CefDictionaryValue> dict);

// True when UTF-8 carries the text unchanged: no NUL and no unpaired surrogate.
bool utf8_safe(const std::u16string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit == 0) return false;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // A high surrogate counts only with a low one right after it: D83D DE00 passes and both
      // units are skipped, while D83D at the end of the text or before 0041 fails.
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

// Strings travel as UTF-8 "s" when that is exact, else as their raw UTF-16 units "aq", so a page's
// text (lone surrogates and NULs included) arrives unchanged.
GVariant* string_to_variant(const CefString& value) {
  const std::u16string text = value.ToString16();
  // g_variant_new_string takes NUL-terminated UTF-8, so a NUL inside the text would cut it short.
  // Empty text passes the test and travels as "s".
  if (utf8_safe(text)) return g_variant_new_string(value.ToString().c_str());
  static_assert(sizeof(char16_t) == sizeof(guint16), "UTF-16 code units are 16 bits");
  return g_variant_new_fixed_array(G_VARIANT_TYPE_UINT16, text.data(), text.size(), sizeof(guint16));
}

CefString string_from_units(GVariant* v) {
  gsize count = 0;
  // The count is in 16-bit units, not bytes. The array belongs to the variant, so it is copied
  // into a string before returning.
  const auto* units = static_cast<const char16_t*>(g_variant_get_fixed_array(v, &count, sizeof(guint16)));
  return CefString(std::u16string(units, units + count));
}

GVariant* value_to_variant(CefRefPtr<CefValue> v) {
  switch (v ? v->GetType() : VTYPE_NULL) {
    case VTYPE_BOOL: return g_variant_new_boolean(v->GetBool());
    case VTYPE_INT: return g_variant_new_int32(v->GetInt());
    case VTYPE_DOUBLE: return g_variant_new_double(v->GetDouble());
    case VTYPE_STRING: return string_to_variant(v->GetString());
    case VTYPE_LIST: return to_variant(v->GetList());
    case VTYPE_DICTIONARY: return dict_to_variant(v->GetDictionary());
    // A null pointer and the types without a case above end here too, as an empty maybe.
    default: return g_variant_new_maybe(G_VARIANT_TYPE_VARIANT, nullptr);
  }
}

GVariant* dict_to_variant(CefRefPtr<CefDictionaryValue> dict) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
  CefDictionaryValue::KeyList keys;
  if (dict) dict->GetKeys(keys);
  for (auto& key : keys)
    g_variant_builder_add(&builder, "{sv}", key.ToString().c_str(), value_to_variant(dict->GetValue(key)));
  return g_variant_builder_end(&builder);
}

CefRefPtr<CefDictionaryValue> dict_from_variant(GVariant* variant);

CefRefPtr<CefValue> value_from_variant(GVariant* v) {
  // A new Value is null, so "mv" and a type that no branch matches come back as null.
  CefRefPtr<CefValue> out = new Value();
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_BOOLEAN)) out->SetBool(g_variant_get_boolean(v));
  else if (g_variant_is_of_type(v, G_VARIANT_TYPE_INT32)) out->SetInt(g_variant_get_int32(v));
  else if (g_variant_is_of_type(v, G_VARIANT_TYPE_DOUBLE)) out->SetDouble(g_variant_get_double(v));
  else if (g_variant_is_of_type(v, G_VARIANT_TYPE_STRING)) out->SetString(std::string(g_variant_get_string(v, nullptr)));
  else if (g_variant_is_of_type(v, G_VARIANT_TYPE("aq"))) out->SetString(string_from_units(v));
  else if (g_variant_is_of_type(v, G_VARIANT_TYPE("av"))) out->SetList(list_from_variant(v));
  else if (g_variant_is_of_type(v, G_VARIANT_TYPE("a{sv}"))) out->SetDictionary(dict_from_variant(v));
  return out;
}

CefRefPtr<CefDictionaryValue> dict_from_variant(GVariant* variant) {
  CefRefPtr<CefDictionaryValue> dict = new DictionaryValue();
  GVariantIter iter;
  g_variant_iter_init(&iter, variant);
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  // "&s" lends the key out of the variant, so only the value needs an unref.
  while (g_variant_iter_next(&iter, "{&sv}", &key, &value)) {
    dict->SetValue(std::string(key), value_from_variant(value));
    g_variant_unref(value);
  }
  return dict;
}
}  // namespace

GVariant* to_variant(CefRefPtr<CefListValue> list) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("av"));
  size_t n = list ? list->GetSize() : 0;
  for (size_t i = 0; i < n; ++i) g_variant_builder_add(&builder, "v", value_to_variant(list->GetValue(i)));
  return g_variant_builder_end(&builder);
}

CefRefPtr<CefListValue> list_from_variant(GVariant* variant) {
  CefRefPtr<CefListValue> list = new ListValue();
  // Checked before iterating, because the "v" format below fits only children of that type.
  if (!variant || !g_variant_is_of_type(variant, G_VARIANT_TYPE("av"))) return list;
  GVariantIter iter;
  g_variant_iter_init(&iter, variant);
  GVariant* element = nullptr;
  size_t index = 0;
  while (g_variant_iter_next(&iter, "v", &element)) {
    // The index equals the current size here, so each SetValue extends the list by one.
    list->SetValue(index++, value_from_variant(element));
    g_variant_unref(element);
  }
  return list;
}

}  // namespace tavrin::engine
