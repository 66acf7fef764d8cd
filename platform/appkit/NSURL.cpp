/*
 * Accepts a text as a URL if GLib can split it and it holds no blanks or controls, keeping the
 * text as given beside its lower-case scheme.
 */
#include "appkit/NSURL.h"

#include <glib.h>

std::shared_ptr<NSURL> NSURL::URLWithString(const std::shared_ptr<NSString>& text) {
  return text ? URLWithString(text->string()) : nullptr;
}

std::shared_ptr<NSURL> NSURL::URLWithString(const std::string& text) {
  gchar* scheme = nullptr;
  // c_str() ends at the first NUL, so anything behind one would escape the parser.
  if (text.find('\0') != std::string::npos ||
      !g_uri_split(text.c_str(), G_URI_FLAGS_ENCODED, &scheme, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr)) {
    return nullptr;
  }
  // g_uri_split accepts some characters a URL must escape; a URL has no blanks or controls.
  for (unsigned char c : text) {
    if (c <= 0x20 || c == 0x7f) {
      g_free(scheme);
      return nullptr;
    }
  }
  // A relative reference has no scheme and leaves this empty.
  std::string lower;
  if (scheme != nullptr) {
    gchar* folded = g_ascii_strdown(scheme, -1);
    lower = folded;
    g_free(folded);
    g_free(scheme);
  }
  return std::make_shared<NSURL>(text, lower);
}
