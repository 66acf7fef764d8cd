#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "appkit/NSObject.h"

/// Encodings of NSString's byte constructors.
enum NSStringEncoding : unsigned long {
  NSASCIIStringEncoding = 1,
  NSUTF8StringEncoding = 4,
  NSISOLatin1StringEncoding = 5,
};

/// NSString: an immutable text, kept as UTF-8.
class NSString : public NSObject {
 public:
  /// initWithBytes:length:encoding: the text of `length` bytes in `encoding`; nullptr when the
  /// bytes are not valid in it (for ASCII: any byte above 127).
  static std::shared_ptr<NSString> initWithBytes(const void* bytes, size_t length,
                                                 NSStringEncoding encoding);
  /// stringWithUTF8String: nullptr for nullptr or bytes that are not UTF-8.
  static std::shared_ptr<NSString> stringWithUTF8String(const char* text);

  /// The text as NUL-terminated UTF-8, valid as long as the string.
  const char* UTF8String() const { return text_.c_str(); }
  /// The text as UTF-8.
  const std::string& string() const { return text_; }
  /// Length in UTF-16 code units.
  size_t length() const;

  explicit NSString(std::string utf8) : text_(std::move(utf8)) {}

 private:
  const std::string text_;
};
