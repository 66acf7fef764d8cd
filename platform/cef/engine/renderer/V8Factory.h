#pragma once
/// The engine's makers of V8 values and its context queries (behind the CefV8Value / CefV8Context
/// statics and the framework's entry points).

#include "include/cef_v8.h"

namespace tavrin::renderer {

/// Makes values in the current context (V8ContextImpl::Current); each returns nullptr without one.
/// Renderer thread only.
class V8Factory {
 public:
  static CefRefPtr<CefV8Value> Undefined();
  static CefRefPtr<CefV8Value> Null();
  static CefRefPtr<CefV8Value> Bool(bool value);
  static CefRefPtr<CefV8Value> Int(int32 value);
  static CefRefPtr<CefV8Value> Double(double value);
  static CefRefPtr<CefV8Value> String(const CefString& value);
  static CefRefPtr<CefV8Value> Object();
  static CefRefPtr<CefV8Value> Array(int length);
  static CefRefPtr<CefV8Value> Function(const CefString& name, CefRefPtr<CefV8Handler> handler);

  static CefRefPtr<CefV8Context> CurrentContext();
  static CefRefPtr<CefV8Context> EnteredContext();
  static bool InContext();
  /// A context over a new plain JavaScriptCore context.
  static CefRefPtr<CefV8Context> StandaloneContext();
};

}  // namespace tavrin::renderer
