/*
 * Converts text between UTF-8 and UTF-16 through one code point at a time, in two stateless
 * functions that take a pointer and a length, so embedded NULs pass through. Neither reports an
 * error: bad input turns into U+FFFD, so converting there and back restores only well-formed text.
 */
#pragma once
/// UTF-8 / UTF-16 conversions behind CefString (inline: both the program and the framework use them).

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavrin::cef {

/// UTF-8 to UTF-16; each malformed or overlong sequence becomes U+FFFD.
inline std::u16string utf8_to_utf16(const char* data, std::size_t length) {
  std::u16string out;
  // Enough for any input, since no byte yields more than one code unit.
  out.reserve(length);
  const auto* s = reinterpret_cast<const unsigned char*>(data);
  std::size_t i = 0;
  while (i < length) {
    unsigned char c = s[i];
    char32_t cp;
    std::size_t n;
    if (c < 0x80) {
      cp = c;
      n = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      n = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      n = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      n = 4;
    } else {
      out.push_back(u'\uFFFD');
      ++i;
      continue;
    }
    // Checked before the continuation bytes are read, so a sequence cut off by the end of input is
    // never read past it.
    bool ok = i + n <= length;
    for (std::size_t k = 1; ok && k < n; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Smallest code point allowed per sequence length; C1 BF decodes to 0x7F, below 0x80, and is
    // rejected.
    static const char32_t min_for_len[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (!ok || cp < min_for_len[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(u'\uFFFD');
      // Only the lead byte is skipped, so decoding resumes at the very next byte: a lone E2 82
      // gives two U+FFFD.
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, giving the pair D83D DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += n;
  }
  return out;
}

/// UTF-16 to UTF-8; each unpaired surrogate becomes U+FFFD.
inline std::string utf16_to_utf8(const char16_t* data, std::size_t length) {
  std::string out;
  out.reserve(length);
  for (std::size_t i = 0; i < length; ++i) {
    char32_t cp = data[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < length && data[i + 1] >= 0xDC00 && data[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (data[i + 1] - 0xDC00);
      // Steps over the low surrogate just consumed.
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      // Encoded below as the three bytes EF BF BD.
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace tavrin::cef
