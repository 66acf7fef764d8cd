/*
 * Declares value classes whose getters never fail: a wrong type, a missing key or an index out of
 * range gives false, 0, an empty string or nullptr. Both containers read through at(), which adds
 * nothing, and their typed setters write through slot(), which creates the element first when it
 * is missing. Elements are reference-counted and may be held outside the container as well, so a
 * change to one shows everywhere it is held.
 */
#pragma once
/// The engine's CefValue, CefListValue and CefDictionaryValue (not locked: one thread at a time).

#include <map>
#include <vector>

#include "include/cef_values.h"

namespace tavrin::engine {

/// One value of any type.
class Value : public CefValue {
 public:
  // Starts as VTYPE_NULL, which lets containers use a new Value as filler for a slot not yet set.
  Value() = default;

  bool IsValid() override { return true; }
  CefRefPtr<CefValue> Copy() override;
  CefValueType GetType() override { return type_; }
  // A stored false and a value of another type both give false; GetType tells them apart.
  bool GetBool() override { return type_ == VTYPE_BOOL && bool_; }
  // A double is not truncated: a stored 2.5 gives 0 here.
  int GetInt() override { return type_ == VTYPE_INT ? int_ : 0; }
  double GetDouble() override;
  CefString GetString() override { return type_ == VTYPE_STRING ? string_ : CefString(); }
  // Returns the held dictionary itself, not a copy, so edits made through it change this value.
  // GetList works the same way.
  CefRefPtr<CefDictionaryValue> GetDictionary() override { return type_ == VTYPE_DICTIONARY ? dict_ : nullptr; }
  CefRefPtr<CefListValue> GetList() override { return type_ == VTYPE_LIST ? list_ : nullptr; }
  bool SetNull() override;
  bool SetBool(bool value) override;
  bool SetInt(int value) override;
  bool SetDouble(double value) override;
  bool SetString(const CefString& value) override;
  bool SetDictionary(CefRefPtr<CefDictionaryValue> value) override;
  bool SetList(CefRefPtr<CefListValue> value) override;

 private:
  void reset(CefValueType type);

  // Says which one of the fields below counts. Setters go through reset(), so the others are at
  // their defaults.
  CefValueType type_ = VTYPE_NULL;
  bool bool_ = false;
  int int_ = 0;
  double double_ = 0;
  CefString string_;
  // Non-null exactly while type_ is VTYPE_DICTIONARY, as list_ is for VTYPE_LIST.
  CefRefPtr<CefDictionaryValue> dict_;
  CefRefPtr<CefListValue> list_;
  IMPLEMENT_REFCOUNTING(Value);
};

/// An indexed list; read-only once set so (sent process messages).
class ListValue : public CefListValue {
 public:
  bool IsValid() override { return true; }
  bool IsReadOnly() override { return read_only_; }
  // One way: no method turns it off again. To get a list that can be changed, use Copy().
  void set_read_only() { read_only_ = true; }
  CefRefPtr<CefListValue> Copy() override;
  bool SetSize(size_t size) override;
  size_t GetSize() override { return values_.size(); }
  bool Clear() override;
  bool Remove(size_t index) override;
  // VTYPE_INVALID means the index is out of range; an element that exists but is unset gives
  // VTYPE_NULL.
  CefValueType GetType(size_t index) override;
  CefRefPtr<CefValue> GetValue(size_t index) override;
  bool GetBool(size_t index) override { return at(index) && at(index)->GetBool(); }
  int GetInt(size_t index) override { return at(index) ? at(index)->GetInt() : 0; }
  double GetDouble(size_t index) override { return at(index) ? at(index)->GetDouble() : 0; }
  CefString GetString(size_t index) override { return at(index) ? at(index)->GetString() : CefString(); }
  CefRefPtr<CefDictionaryValue> GetDictionary(size_t index) override {
    return at(index) ? at(index)->GetDictionary() : nullptr;
  }
  CefRefPtr<CefListValue> GetList(size_t index) override { return at(index) ? at(index)->GetList() : nullptr; }
  // Stores the given object itself, growing the list when the index is past the end. Returns false
  // for a read-only list or a null value.
  bool SetValue(size_t index, CefRefPtr<CefValue> value) override;
  // This and the typed setters below change the element in place, so whoever got it from GetValue
  // sees the new content. They return false when the list is read-only.
  bool SetNull(size_t index) override;
  bool SetBool(size_t index, bool value) override;
  bool SetInt(size_t index, int value) override;
  bool SetDouble(size_t index, double value) override;
  bool SetString(size_t index, const CefString& value) override;
  bool SetDictionary(size_t index, CefRefPtr<CefDictionaryValue> value) override;
  bool SetList(size_t index, CefRefPtr<CefListValue> value) override;

 private:
  // Never grows the list, so reading past the end leaves the size as it was.
  CefRefPtr<CefValue> at(size_t index) { return index < values_.size() ? values_[index] : nullptr; }
  // The value slot at `index` (grown when needed), or nullptr when read-only.
  CefRefPtr<CefValue> slot(size_t index);

  // Holds no null pointers: growth fills with null Values and SetValue refuses nullptr.
  std::vector<CefRefPtr<CefValue>> values_;
  // Tested by each method that changes the list's size or slots, so a new one has to test it too.
  bool read_only_ = false;
  IMPLEMENT_REFCOUNTING(ListValue);
};

/// Values under string keys, in key order.
class DictionaryValue : public CefDictionaryValue {
 public:
  bool IsValid() override { return true; }
  // There is no read-only state here, so slot() always returns an element and the setters below
  // use it unchecked.
  bool IsReadOnly() override { return false; }
  CefRefPtr<CefDictionaryValue> Copy(bool exclude_empty_children) override;
  size_t GetSize() override { return values_.size(); }
  bool Clear() override;
  // Also true for a key whose value is null.
  bool HasKey(const CefString& key) override { return values_.count(key) != 0; }
  bool GetKeys(KeyList& keys) override;
  bool Remove(const CefString& key) override { return values_.erase(key) != 0; }
  CefValueType GetType(const CefString& key) override;
  // Gives the stored object, or nullptr for a missing key.
  CefRefPtr<CefValue> GetValue(const CefString& key) override;
  bool GetBool(const CefString& key) override { return at(key) && at(key)->GetBool(); }
  int GetInt(const CefString& key) override { return at(key) ? at(key)->GetInt() : 0; }
  double GetDouble(const CefString& key) override { return at(key) ? at(key)->GetDouble() : 0; }
  CefString GetString(const CefString& key) override { return at(key) ? at(key)->GetString() : CefString(); }
  CefRefPtr<CefDictionaryValue> GetDictionary(const CefString& key) override {
    return at(key) ? at(key)->GetDictionary() : nullptr;
  }
  CefRefPtr<CefListValue> GetList(const CefString& key) override { return at(key) ? at(key)->GetList() : nullptr; }
  bool SetValue(const CefString& key, CefRefPtr<CefValue> value) override;
  // Keeps the key, or adds it, with a null value; Remove is what takes the key away.
  bool SetNull(const CefString& key) override { return slot(key)->SetNull(); }
  bool SetBool(const CefString& key, bool value) override { return slot(key)->SetBool(value); }
  bool SetInt(const CefString& key, int value) override { return slot(key)->SetInt(value); }
  bool SetDouble(const CefString& key, double value) override { return slot(key)->SetDouble(value); }
  bool SetString(const CefString& key, const CefString& value) override { return slot(key)->SetString(value); }
  // A null dictionary is stored as a null value under the key, and the call still returns true.
  bool SetDictionary(const CefString& key, CefRefPtr<CefDictionaryValue> value) override {
    return slot(key)->SetDictionary(value);
  }
  bool SetList(const CefString& key, CefRefPtr<CefListValue> value) override { return slot(key)->SetList(value); }

 private:
  CefRefPtr<CefValue> at(const CefString& key);
  CefRefPtr<CefValue> slot(const CefString& key);

  // Ordered by key, which fixes the order GetKeys reports. As in ListValue, no entry is a null
  // pointer.
  std::map<CefString, CefRefPtr<CefValue>> values_;
  IMPLEMENT_REFCOUNTING(DictionaryValue);
};

}  // namespace tavrin::engine
