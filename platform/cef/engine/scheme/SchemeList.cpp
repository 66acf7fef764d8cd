/*
 * Collects custom schemes with their option flags; the first entry for a name stands.
 */
#include "scheme/SchemeList.h"

namespace tavrin::engine {

bool SchemeList::AddCustomScheme(const CefString& scheme_name, int options) {
  std::string name = scheme_name.ToString();
  if (name.empty() || schemes_.count(name)) return false;
  schemes_[name] = options;
  return true;
}

}  // namespace tavrin::engine
