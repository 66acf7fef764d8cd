/*
 * Wraps a JavaScriptCore context so that scripts can be evaluated in it and values made in it
 * through the CEF interface. The JSCContext carries a plain pointer back to its wrapper, so
 * wrapping it again while that wrapper lives gives the same object. Enter and Exit keep a
 * per-thread stack, which Current reads before it asks JavaScriptCore. Invalidate ends the hold on
 * the JSCContext; after it, entering, evaluating and reading the global object fail.
 */
#include "renderer/V8ContextImpl.h"

#include <vector>

#include "renderer/JscString.h"
#include "renderer/V8ValueImpl.h"

namespace tavrin::renderer {
namespace {

// The wrapper attached to a JSCContext (a plain pointer: the wrapper clears it when it goes).
constexpr const char* kWrapperKey = "tavrin-v8-context";

// Entered contexts of the renderer thread, innermost last.
thread_local std::vector<CefRefPtr<V8ContextImpl>> entered_stack;

}  // namespace

V8ContextImpl::V8ContextImpl(JSCContext* context, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame)
    : context_(JSC_CONTEXT(g_object_ref(context))), browser_(browser), frame_(frame) {
  g_object_set_data(G_OBJECT(context_), kWrapperKey, this);
}

V8ContextImpl::~V8ContextImpl() { Invalidate(); }

CefRefPtr<V8ContextImpl> V8ContextImpl::Wrap(JSCContext* context, CefRefPtr<CefBrowser> browser,
                                             CefRefPtr<CefFrame> frame) {
  if (!context) return nullptr;
  if (auto* existing = static_cast<V8ContextImpl*>(g_object_get_data(G_OBJECT(context), kWrapperKey)))
    return existing;
  return new V8ContextImpl(context, browser, frame);
}

CefRefPtr<V8ContextImpl> V8ContextImpl::Current() {
  if (!entered_stack.empty()) return entered_stack.back();
  // With nothing entered, this falls back to the context of a running native callback. Outside a
  // callback that is null, and Wrap turns it into nullptr.
  return Wrap(jsc_context_get_current());
}

CefRefPtr<V8ContextImpl> V8ContextImpl::Entered() {
  return entered_stack.empty() ? nullptr : entered_stack.back();
}

void V8ContextImpl::Invalidate() {
  if (!context_) return;
  // The back pointer must go before the reference does, or a later Wrap of the same JSCContext
  // would return a dead wrapper.
  if (g_object_get_data(G_OBJECT(context_), kWrapperKey) == this)
    g_object_set_data(G_OBJECT(context_), kWrapperKey, nullptr);
  g_object_unref(context_);
  context_ = nullptr;
}

bool V8ContextImpl::IsValid() { return context_ != nullptr; }
CefRefPtr<CefBrowser> V8ContextImpl::GetBrowser() { return browser_; }
CefRefPtr<CefFrame> V8ContextImpl::GetFrame() { return frame_; }

CefRefPtr<CefV8Value> V8ContextImpl::GetGlobal() {
  if (!context_) return nullptr;
  return V8ValueImpl::Adopt(jsc_context_get_global_object(context_));
}

bool V8ContextImpl::Enter() {
  if (!context_) return false;
  // The stack entry holds a reference, so an entered context stays alive until its Exit.
  entered_stack.push_back(this);
  return true;
}

bool V8ContextImpl::Exit() {
  // Exits must pair with enters; the innermost entry of this context is removed.
  for (auto it = entered_stack.rbegin(); it != entered_stack.rend(); ++it) {
    if (it->get() == this) {
      // The base of a reverse iterator is one past its element, hence std::next. With A, B, A on
      // the stack, exiting A finds the last entry: its base is index 3, and after std::next it is
      // 2, the entry to erase.
      entered_stack.erase(std::next(it).base());
      return true;
    }
  }
  return false;
}

bool V8ContextImpl::IsSame(CefRefPtr<CefV8Context> that) {
  auto* other = dynamic_cast<V8ContextImpl*>(that.get());
  return other && (other == this || (context_ && other->context_ == context_));
}

bool V8ContextImpl::Eval(const CefString& code, const CefString& script_url, int start_line,
                         CefRefPtr<CefV8Value>& retval, CefRefPtr<CefV8Exception>& exception) {
  exception = nullptr;
  retval = nullptr;
  if (!context_) return false;
  ScopedV8Context scope(this);
  std::string source = code.ToString();
  std::string uri = script_url.ToString();
  JSCValue* result = jsc_context_evaluate_with_source_uri(context_, source.data(), static_cast<gssize>(source.size()),
                                                          uri.c_str(), start_line > 0 ? start_line : 1);
  if (JSCException* error = jsc_context_get_exception(context_)) {
    exception = new V8ExceptionImpl(error);
    // The message and line are copied by now. An exception left pending would make the next Eval
    // in this context report a failure.
    jsc_context_clear_exception(context_);
    if (result) g_object_unref(result);
    return false;
  }
  retval = V8ValueImpl::Adopt(result);
  return true;
}

}  // namespace tavrin::renderer
