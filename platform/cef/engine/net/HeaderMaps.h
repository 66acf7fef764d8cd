#pragma once
/// Case-insensitive header lookups shared by requests and responses.

#include <map>

#include "include/cef_string.h"

namespace tavrin::engine {

typedef std::multimap<CefString, CefString> HeaderMultimap;

/// The first value of `name` (ASCII case-insensitive), or the empty string.
CefString header_value(const HeaderMultimap& headers, const CefString& name);
/// Sets `name` to `value`: replaces existing entries when `overwrite`, else keeps the first one.
void set_header(HeaderMultimap& headers, const CefString& name, const CefString& value, bool overwrite);

}  // namespace tavrin::engine
