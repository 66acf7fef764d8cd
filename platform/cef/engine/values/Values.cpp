/*
 * Stores values as a type tag plus one field per type, and builds lists and dictionaries out of
 * pointers to such values. A typed setter on a container fetches the element through slot() and
 * changes that object in place, whereas SetValue puts another object in its position. Containers
 * share what they are given and hand out; only Copy() makes separate objects, going down through
 * nested lists and dictionaries.
 */
#include "values/Values.h"

namespace tavrin::engine {

CefRefPtr<CefValue> Value::Copy() {
  CefRefPtr<Value> copy = new Value();
  switch (type_) {
    case VTYPE_BOOL: copy->SetBool(bool_); break;
    case VTYPE_INT: copy->SetInt(int_); break;
    case VTYPE_DOUBLE: copy->SetDouble(double_); break;
    case VTYPE_STRING: copy->SetString(string_); break;
    // Passing false keeps empty children of a nested dictionary in the copy.
    case VTYPE_DICTIONARY: copy->SetDictionary(dict_ ? dict_->Copy(false) : nullptr); break;
    case VTYPE_LIST: copy->SetList(list_ ? list_->Copy() : nullptr); break;
    default: break;
  }
  return copy;
}

// An int widens to double, so a stored 3 reads as 3.0; GetInt does not convert the other way.
double Value::GetDouble() {
  if (type_ == VTYPE_DOUBLE) return double_;
  if (type_ == VTYPE_INT) return int_;
  return 0;
}

// Clears every field, not just the old one, so a Value that changes from a list to an int also
// drops its reference to the list.
void Value::reset(CefValueType type) {
  type_ = type;
  bool_ = false;
  int_ = 0;
  double_ = 0;
  string_.clear();
  dict_ = nullptr;
  list_ = nullptr;
}

bool Value::SetNull() {
  reset(VTYPE_NULL);
  return true;
}
bool Value::SetBool(bool value) {
  reset(VTYPE_BOOL);
  bool_ = value;
  return true;
}
bool Value::SetInt(int value) {
  reset(VTYPE_INT);
  int_ = value;
  return true;
}
bool Value::SetDouble(double value) {
  reset(VTYPE_DOUBLE);
  double_ = value;
  return true;
}
bool Value::SetString(const CefString& value) {
  reset(VTYPE_STRING);
  string_ = value;
  return true;
}
bool Value::SetDictionary(CefRefPtr<CefDictionaryValue> value) {
  // Null becomes VTYPE_NULL, so a Value of type VTYPE_DICTIONARY has a dictionary behind it and
  // DictionaryValue::Copy can ask for its size unchecked. SetList does the same for lists.
  if (!value) return SetNull();
  reset(VTYPE_DICTIONARY);
  // The by-value parameter holds its own reference, so setting a Value to the dictionary it
  // already has survives the reset.
  dict_ = value;
  return true;
}
bool Value::SetList(CefRefPtr<CefListValue> value) {
  if (!value) return SetNull();
  reset(VTYPE_LIST);
  list_ = value;
  return true;
}

// The read-only flag is not carried over: the copy of a read-only list can be changed.
CefRefPtr<CefListValue> ListValue::Copy() {
  CefRefPtr<ListValue> copy = new ListValue();
  for (auto& v : values_) copy->values_.push_back(v->Copy());
  return copy;
}

bool ListValue::SetSize(size_t size) {
  if (read_only_) return false;
  while (values_.size() < size) values_.push_back(new Value());
  // Only shrinks, as the loop has already grown the list with separate null Values. Growing by
  // resize alone would leave null pointers, which Copy() dereferences.
  values_.resize(size);
  return true;
}

bool ListValue::Clear() {
  if (read_only_) return false;
  values_.clear();
  return true;
}

bool ListValue::Remove(size_t index) {
  if (read_only_ || index >= values_.size()) return false;
  // Later elements move down by one, so indexes past this one change.
  values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

CefValueType ListValue::GetType(size_t index) { return at(index) ? at(index)->GetType() : VTYPE_INVALID; }

CefRefPtr<CefValue> ListValue::GetValue(size_t index) { return at(index); }

CefRefPtr<CefValue> ListValue::slot(size_t index) {
  if (read_only_) return nullptr;
  // On an empty list, slot(2) makes three null Values and returns the last one.
  if (index >= values_.size()) SetSize(index + 1);
  return values_[index];
}

bool ListValue::SetValue(size_t index, CefRefPtr<CefValue> value) {
  // Refusing a null pointer keeps each stored element non-null; a null value is stored with
  // SetNull instead.
  if (read_only_ || !value) return false;
  if (index >= values_.size()) SetSize(index + 1);
  values_[index] = value;
  return true;
}
bool ListValue::SetNull(size_t index) {
  auto v = slot(index);
  return v && v->SetNull();
}
bool ListValue::SetBool(size_t index, bool value) {
  auto v = slot(index);
  return v && v->SetBool(value);
}
bool ListValue::SetInt(size_t index, int value) {
  auto v = slot(index);
  return v && v->SetInt(value);
}
bool ListValue::SetDouble(size_t index, double value) {
  auto v = slot(index);
  return v && v->SetDouble(value);
}
bool ListValue::SetString(size_t index, const CefString& value) {
  auto v = slot(index);
  return v && v->SetString(value);
}
bool ListValue::SetDictionary(size_t index, CefRefPtr<CefDictionaryValue> value) {
  auto v = slot(index);
  return v && v->SetDictionary(value);
}
bool ListValue::SetList(size_t index, CefRefPtr<CefListValue> value) {
  auto v = slot(index);
  return v && v->SetList(value);
}

CefRefPtr<CefDictionaryValue> DictionaryValue::Copy(bool exclude_empty_children) {
  CefRefPtr<DictionaryValue> copy = new DictionaryValue();
  for (auto& entry : values_) {
    CefRefPtr<CefValue> v = entry.second->Copy();
    // Tests the copied entry, and only lists and dictionaries of size 0 are left out; null values
    // and empty strings stay.
    if (exclude_empty_children &&
        ((v->GetType() == VTYPE_LIST && v->GetList()->GetSize() == 0) ||
         (v->GetType() == VTYPE_DICTIONARY && v->GetDictionary()->GetSize() == 0)))
      continue;
    copy->values_[entry.first] = v;
  }
  return copy;
}

bool DictionaryValue::Clear() {
  values_.clear();
  return true;
}

bool DictionaryValue::GetKeys(KeyList& keys) {
  keys.clear();
  for (auto& entry : values_) keys.push_back(entry.first);
  return true;
}

CefValueType DictionaryValue::GetType(const CefString& key) { return at(key) ? at(key)->GetType() : VTYPE_INVALID; }

CefRefPtr<CefValue> DictionaryValue::GetValue(const CefString& key) { return at(key); }

bool DictionaryValue::SetValue(const CefString& key, CefRefPtr<CefValue> value) {
  if (!value) return false;
  values_[key] = value;
  return true;
}

CefRefPtr<CefValue> DictionaryValue::at(const CefString& key) {
  // Looks up with find, since operator[] would add the key on a mere read.
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : it->second;
}

CefRefPtr<CefValue> DictionaryValue::slot(const CefString& key) {
  // operator[] adds a missing key with a null pointer, which the next line fills at once so that
  // no empty entry remains.
  auto& v = values_[key];
  if (!v) v = new Value();
  return v;
}

}  // namespace tavrin::engine
