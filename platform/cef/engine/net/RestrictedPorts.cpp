/*
 * Decides from a URL's scheme and explicit port whether the load is to be refused, and treats a
 * URL that can't be parsed as not restricted.
 */
#include "net/RestrictedPorts.h"

#include <glib.h>

#include <set>

namespace tavrin::engine {

bool uses_restricted_port(const std::string& url) {
  static const std::set<int> restricted = {
      1,   7,   9,   11,  13,  15,  17,  19,  20,  21,  22,  23,  25,  37,  42,  43,  53,   69,   77,   79,
      87,  95,  101, 102, 103, 104, 109, 110, 111, 113, 115, 117, 119, 123, 135, 137, 139,  143,  161,  179,
      389, 427, 465, 512, 513, 514, 515, 526, 530, 531, 532, 540, 548, 554, 556, 563, 587,  601,  636,  989,
      990, 993, 995, 1719, 1720, 1723, 2049, 3659, 4045, 5060, 5061, 6000, 6566, 6665, 6666, 6667, 6668, 6669,
      6697, 10080};
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  // Copied, because the pointer belongs to `uri` and is gone after the unref.
  std::string scheme = g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "";
  int port = g_uri_get_port(uri);
  g_uri_unref(uri);
  if (scheme != "http" && scheme != "https" && scheme != "ws" && scheme != "wss") return false;
  return port > 0 && restricted.count(port) != 0;
}

}  // namespace tavrin::engine
