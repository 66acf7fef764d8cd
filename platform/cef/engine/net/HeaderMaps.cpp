/*
 * Finds and sets headers by comparing each entry's name without regard to case, since the map's
 * own key order is not relied on for that.
 */
#include "net/HeaderMaps.h"

#include <strings.h>

namespace tavrin::engine {

namespace {
bool same_name(const CefString& a, const CefString& b) {
  return strcasecmp(a.ToString().c_str(), b.ToString().c_str()) == 0;
}
}  // namespace

CefString header_value(const HeaderMultimap& headers, const CefString& name) {
  for (auto& entry : headers)
    if (same_name(entry.first, name)) return entry.second;
  return CefString();
}

void set_header(HeaderMultimap& headers, const CefString& name, const CefString& value, bool overwrite) {
  bool found = false;
  // With overwrite, two entries "Accept" and "accept" are both erased and one new entry is added,
  // spelled as in name.
  for (auto it = headers.begin(); it != headers.end();) {
    if (same_name(it->first, name)) {
      found = true;
      if (overwrite) {
        // erase already returns the next entry, so the step below must be skipped.
        it = headers.erase(it);
        continue;
      }
    }
    ++it;
  }
  if (!found || overwrite) headers.emplace(name, value);
}

}  // namespace tavrin::engine
