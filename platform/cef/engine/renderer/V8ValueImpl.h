#pragma once
/// CefV8Value over a JavaScriptCore GLib value.

#include <jsc/jsc.h>

#include "include/cef_v8.h"

namespace tavrin::renderer {

/// A script exception's message and line.
class V8ExceptionImpl : public CefV8Exception {
 public:
  /// From a JavaScriptCore exception (borrowed).
  explicit V8ExceptionImpl(JSCException* exception);
  CefString GetMessage() override { return message_; }
  int GetLineNumber() override { return line_; }

 private:
  CefString message_;
  int line_;
  IMPLEMENT_REFCOUNTING(V8ExceptionImpl);
};

/// A JavaScript value held strongly (it stays alive while the object lives). Renderer thread only.
class V8ValueImpl : public CefV8Value {
 public:
  /// Takes over the reference of `value` (transfer full); nullptr for nullptr.
  static CefRefPtr<V8ValueImpl> Adopt(JSCValue* value);
  /// The JSCValue of a value made by this engine (borrowed), or nullptr.
  static JSCValue* Unwrap(const CefRefPtr<CefV8Value>& value);

  /// A function value in `context` that calls `handler`; see CefV8Value::CreateFunction.
  static CefRefPtr<V8ValueImpl> NewFunction(JSCContext* context, const CefString& name,
                                            CefRefPtr<CefV8Handler> handler);

  ~V8ValueImpl() override;

  bool IsValid() override;
  bool IsUndefined() override;
  bool IsNull() override;
  bool IsBool() override;
  bool IsInt() override;
  bool IsUInt() override;
  bool IsDouble() override;
  bool IsString() override;
  bool IsObject() override;
  bool IsArray() override;
  bool IsFunction() override;
  bool IsSame(CefRefPtr<CefV8Value> that) override;
  bool GetBoolValue() override;
  int32 GetIntValue() override;
  uint32 GetUIntValue() override;
  double GetDoubleValue() override;
  CefString GetStringValue() override;
  bool HasValue(const CefString& key) override;
  bool HasValue(int index) override;
  bool DeleteValue(const CefString& key) override;
  CefRefPtr<CefV8Value> GetValue(const CefString& key) override;
  bool SetValue(const CefString& key, CefRefPtr<CefV8Value> value, PropertyAttribute attribute) override;
  CefRefPtr<CefV8Value> GetValue(int index) override;
  bool SetValue(int index, CefRefPtr<CefV8Value> value) override;
  bool GetKeys(std::vector<CefString>& keys) override;
  int GetArrayLength() override;
  CefString GetFunctionName() override;
  CefRefPtr<CefV8Handler> GetFunctionHandler() override;
  bool HasException() override;
  CefRefPtr<CefV8Exception> GetException() override;
  bool ClearException() override;
  CefRefPtr<CefV8Value> ExecuteFunction(CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments) override;
  CefRefPtr<CefV8Value> ExecuteFunctionWithContext(CefRefPtr<CefV8Context> context, CefRefPtr<CefV8Value> object,
                                                   const CefV8ValueList& arguments) override;

 private:
  explicit V8ValueImpl(JSCValue* value) : value_(value) {}

  JSCValue* value_;
  CefString function_name_;
  CefRefPtr<CefV8Handler> handler_;  // set for functions made by NewFunction
  CefRefPtr<CefV8Exception> exception_;  // the last ExecuteFunction's exception
  IMPLEMENT_REFCOUNTING(V8ValueImpl);
};

}  // namespace tavrin::renderer
