#pragma once
/// CefString: a UTF-16 string with the UTF-8 and ASCII conversions of the API.

#include <cstddef>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

/// The storage of a string field in the API's structures (UTF-16 code units).
typedef std::u16string cef_string_t;

#include "include/internal/cef_string_utf.h"

/// UTF-16 text. Either owns its characters or, made from a cef_string_t pointer, edits that field.
class CefString {
 public:
  CefString() = default;
  CefString(const CefString& other) : own_(other.str()) {}
  CefString(CefString&& other) noexcept : own_(std::move(other.str_ref())) {}
  /// From UTF-8.
  CefString(const std::string& utf8) { FromString(utf8); }
  /// From UTF-8 (nullptr gives the empty string).
  CefString(const char* utf8) {
    if (utf8) FromString(std::string(utf8));
  }
  CefString(const std::u16string& utf16) : own_(utf16) {}
  CefString(const char16_t* utf16) {
    if (utf16) own_ = utf16;
  }
  /// Attaches to a string field (e.g. CefString(&settings.cache_path).FromASCII(...)).
  CefString(cef_string_t* field) : ref_(field) {}

  CefString& operator=(const CefString& other) {
    if (this != &other) str_ref() = other.str();
    return *this;
  }
  CefString& operator=(CefString&& other) noexcept {
    if (this != &other) str_ref() = std::move(other.str_ref());
    return *this;
  }
  CefString& operator=(const std::string& utf8) {
    FromString(utf8);
    return *this;
  }
  CefString& operator=(const char* utf8) {
    FromString(utf8 ? std::string(utf8) : std::string());
    return *this;
  }
  CefString& operator=(const std::u16string& utf16) {
    str_ref() = utf16;
    return *this;
  }

  /// Replaces the text with UTF-8 input.
  bool FromString(const std::string& utf8) {
    str_ref() = tavrin::cef::utf8_to_utf16(utf8.data(), utf8.size());
    return true;
  }
  /// Replaces the text with UTF-16 input.
  bool FromString16(const std::u16string& utf16) {
    str_ref() = utf16;
    return true;
  }
  /// Replaces the text: each byte of `ascii` becomes one code unit (only ASCII arrives unchanged).
  bool FromASCII(const char* ascii) {
    std::u16string& s = str_ref();
    s.clear();
    if (!ascii) return true;
    for (const char* p = ascii; *p; ++p) s.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
    return true;
  }

  /// The text as UTF-8.
  std::string ToString() const { return tavrin::cef::utf16_to_utf8(str().data(), str().size()); }
  /// The text as UTF-16.
  std::u16string ToString16() const { return str(); }
  operator std::string() const { return ToString(); }
  operator std::u16string() const { return str(); }

  /// The code units (NUL-terminated).
  const char16_t* c_str() const { return str().c_str(); }
  /// Number of code units.
  std::size_t length() const { return str().size(); }
  std::size_t size() const { return str().size(); }
  bool empty() const { return str().empty(); }
  void clear() { str_ref().clear(); }

  int compare(const CefString& other) const { return str().compare(other.str()); }
  bool operator==(const CefString& o) const { return str() == o.str(); }
  bool operator!=(const CefString& o) const { return str() != o.str(); }
  bool operator<(const CefString& o) const { return str() < o.str(); }
  bool operator==(const char* utf8) const { return *this == CefString(utf8); }
  bool operator!=(const char* utf8) const { return !(*this == utf8); }

 private:
  const std::u16string& str() const { return ref_ ? *ref_ : own_; }
  std::u16string& str_ref() { return ref_ ? *ref_ : own_; }

  std::u16string own_;
  std::u16string* ref_ = nullptr;
};

inline std::ostream& operator<<(std::ostream& out, const CefString& s) { return out << s.ToString(); }

template <>
struct std::hash<CefString> {
  std::size_t operator()(const CefString& s) const { return std::hash<std::u16string>()(s.ToString16()); }
};

typedef CefString CefStringUTF16;
