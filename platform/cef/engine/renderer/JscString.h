#pragma once
/// Exact UTF-16 conversion between CefString and JavaScriptCore GLib strings.

#include <jsc/jsc.h>

#include "include/cef_string.h"

namespace tavrin::renderer {

/// Conversions that keep every UTF-16 code unit (unpaired surrogates and NULs included), which
/// the UTF-8 interface of JavaScriptCore GLib alone would not. Renderer thread (the context's thread).
class JscString {
 public:
  /// A new JavaScript string in `context` with exactly the code units of `text` (transfer full).
  static JSCValue* ToJs(JSCContext* context, const CefString& text);
  /// The code units of `value`, which must be a string; empty for anything else.
  static CefString FromJs(JSCValue* value);

  /// The function that `source` evaluates to in `context`, compiled on first use and kept on the
  /// context under `key` (borrowed).
  static JSCValue* CachedFunction(JSCContext* context, const char* key, const char* source);
};

}  // namespace tavrin::renderer
