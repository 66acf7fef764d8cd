#include "values/ValueVariant.h"

#include "values/Values.h"

namespace tavrin::engine {

namespace {
GVariant* dict_to_variant(CefRefPtr<CefDictionaryValue> dict);

GVariant* value_to_variant(CefRefPtr<CefValue> v) {
  switch (v ? v->GetType() : VTYPE_NULL) {
    case VTYPE_BOOL: return g_variant_new_boolean(v->GetBool());
    case VTYPE_INT: return g_variant_new_int32(v->GetInt());
    case VTYPE_DOUBLE: return g_variant_new_double(v->GetDouble());
    case VTYPE_STRING: return g_variant_new_string(v->GetString().ToString().c_str());
    case VTYPE_LIST: return to_variant(v->GetList());
    case VTYPE_DICTIONARY: return dict_to_variant(v->GetDictionary());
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
  CefRefPtr<CefValue> out = new Value();
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_BOOLEAN)) out->SetBool(g_variant_get_boolean(v));
  else if (g_variant_is_of_type(v, G_VARIANT_TYPE_INT32)) out->SetInt(g_variant_get_int32(v));
  else if (g_variant_is_of_type(v, G_VARIANT_TYPE_DOUBLE)) out->SetDouble(g_variant_get_double(v));
  else if (g_variant_is_of_type(v, G_VARIANT_TYPE_STRING)) out->SetString(std::string(g_variant_get_string(v, nullptr)));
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
  if (!variant || !g_variant_is_of_type(variant, G_VARIANT_TYPE("av"))) return list;
  GVariantIter iter;
  g_variant_iter_init(&iter, variant);
  GVariant* element = nullptr;
  size_t index = 0;
  while (g_variant_iter_next(&iter, "v", &element)) {
    list->SetValue(index++, value_from_variant(element));
    g_variant_unref(element);
  }
  return list;
}

}  // namespace tavrin::engine
