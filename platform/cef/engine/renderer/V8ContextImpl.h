#pragma once
/// CefV8Context over a JavaScriptCore GLib context.

#include <jsc/jsc.h>

#include "include/cef_v8.h"

namespace tavrin::renderer {

/// One script context: a frame's JSCContext (with its browser and frame) or a plain JSCContext.
/// Renderer thread only. The engine keeps a stack of entered contexts; CefV8Value's Create*
/// functions make their values in the context on top of it.
class V8ContextImpl : public CefV8Context {
 public:
  /// The wrapper of `context`: the one already attached to it, or a new one (browser and frame
  /// are taken only by a new wrapper).
  static CefRefPtr<V8ContextImpl> Wrap(JSCContext* context, CefRefPtr<CefBrowser> browser = nullptr,
                                       CefRefPtr<CefFrame> frame = nullptr);
  /// The context on top of the entered stack, else the one whose code runs now; nullptr when none.
  static CefRefPtr<V8ContextImpl> Current();
  /// The context on top of the entered stack; nullptr when none.
  static CefRefPtr<V8ContextImpl> Entered();

  ~V8ContextImpl() override;

  /// The JSCContext (borrowed); nullptr after Invalidate.
  JSCContext* jsc() const { return context_; }
  /// Marks the context released: it keeps no JavaScriptCore objects and reports !IsValid().
  void Invalidate();

  bool IsValid() override;
  CefRefPtr<CefBrowser> GetBrowser() override;
  CefRefPtr<CefFrame> GetFrame() override;
  CefRefPtr<CefV8Value> GetGlobal() override;
  bool Enter() override;
  bool Exit() override;
  bool IsSame(CefRefPtr<CefV8Context> that) override;
  bool Eval(const CefString& code, const CefString& script_url, int start_line, CefRefPtr<CefV8Value>& retval,
            CefRefPtr<CefV8Exception>& exception) override;

 private:
  V8ContextImpl(JSCContext* context, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame);

  JSCContext* context_;  // strong reference until Invalidate
  CefRefPtr<CefBrowser> browser_;
  CefRefPtr<CefFrame> frame_;
  IMPLEMENT_REFCOUNTING(V8ContextImpl);
};

/// Enters a context for the lifetime of the object (no-op for nullptr).
class ScopedV8Context {
 public:
  explicit ScopedV8Context(CefRefPtr<CefV8Context> context) : context_(context) {
    if (context_) context_->Enter();
  }
  ~ScopedV8Context() {
    if (context_) context_->Exit();
  }
  ScopedV8Context(const ScopedV8Context&) = delete;
  ScopedV8Context& operator=(const ScopedV8Context&) = delete;

 private:
  CefRefPtr<CefV8Context> context_;
};

}  // namespace tavrin::renderer
