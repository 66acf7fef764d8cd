#pragma once
/// CefListValue <-> GVariant, the form in which process messages and the web process's init data
/// travel (glib only: usable on both sides).
///
/// A list is "av"; each element: null "mv" (nothing), bool "b", int "i", double "d", string "s"
/// (UTF-8) or, when UTF-8 cannot carry it exactly (a NUL, an unpaired surrogate), "aq" (its UTF-16
/// code units), list "av", dictionary "a{sv}".

#include <glib.h>

#include "include/cef_values.h"

namespace tavrin::engine {

/// A new floating GVariant of type "av".
GVariant* to_variant(CefRefPtr<CefListValue> list);
/// A new list from an "av" variant (any other type gives an empty list).
CefRefPtr<CefListValue> list_from_variant(GVariant* variant);

}  // namespace tavrin::engine
