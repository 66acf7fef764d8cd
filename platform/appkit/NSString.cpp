/*
 * Turns bytes of three encodings into checked UTF-8 text and counts its length in UTF-16 units.
 * The C string constructor goes through initWithBytes, so both refuse malformed UTF-8.
 */
#include "appkit/NSString.h"

#include <glib.h>

std::shared_ptr<NSString> NSString::initWithBytes(const void* bytes, size_t length,
                                                  NSStringEncoding encoding) {
  if (bytes == nullptr && length > 0) {
    return nullptr;
  }
  const auto* data = static_cast<const unsigned char*>(bytes);
  switch (encoding) {
    case NSASCIIStringEncoding:
      for (size_t i = 0; i < length; ++i) {
        if (data[i] > 0x7f) {
          return nullptr;
        }
      }
      return std::make_shared<NSString>(std::string(reinterpret_cast<const char*>(data), length));
    case NSUTF8StringEncoding:
      // With an explicit length GLib also rejects NUL bytes inside the text, so UTF8String() shows
      // all of a text made here.
      if (!g_utf8_validate(reinterpret_cast<const char*>(data), static_cast<gssize>(length),
                           nullptr)) {
        return nullptr;
      }
      return std::make_shared<NSString>(std::string(reinterpret_cast<const char*>(data), length));
    case NSISOLatin1StringEncoding: {
      // Every byte is the code point of the same value.
      std::string text;
      for (size_t i = 0; i < length; ++i) {
        char buffer[6];
        // Bytes below 0x80 stay one byte and the others become two: 0xE9 is appended as C3 A9.
        text.append(buffer, static_cast<size_t>(g_unichar_to_utf8(data[i], buffer)));
      }
      return std::make_shared<NSString>(std::move(text));
    }
  }
  return nullptr;
}

std::shared_ptr<NSString> NSString::stringWithUTF8String(const char* text) {
  if (text == nullptr) {
    return nullptr;
  }
  std::string copy(text);
  return initWithBytes(copy.data(), copy.size(), NSUTF8StringEncoding);
}

size_t NSString::length() const {
  size_t units = 0;
  for (const char* p = text_.c_str(); p < text_.c_str() + text_.size(); p = g_utf8_next_char(p)) {
    // Code points above U+FFFF take a surrogate pair, so "a" followed by U+1F600 has length 1 + 2
    // = 3. Stepping by character relies on text_ being valid UTF-8.
    units += g_utf8_get_char(p) > 0xffff ? 2 : 1;
  }
  return units;
}
