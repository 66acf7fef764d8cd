#pragma once
/// Script values of a web process: CefV8Context, CefV8Value, CefV8Handler (renderer thread only).

#include <vector>

#include "include/cef_base.h"
#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/internal/cef_types.h"

class CefV8Value;
class CefV8Exception;

typedef std::vector<CefRefPtr<CefV8Value>> CefV8ValueList;

/// A script context: a frame's page, or a plain context. The context entered last (Enter) is the
/// one the Create* functions of CefV8Value use.
class CefV8Context : public virtual CefBaseRefCounted {
 public:
  /// The context entered last (the engine enters a page's context around every callback and native
  /// call), else the one whose code is running now; nullptr when none.
  static CefRefPtr<CefV8Context> GetCurrentContext();
  /// The context entered last, or nullptr.
  static CefRefPtr<CefV8Context> GetEnteredContext();
  /// True when GetCurrentContext() has one.
  static bool InContext();
  /// A new context of its own, without browser, frame or page (WebKit is not needed): for code
  /// that works on V8 values outside a web process, such as unit tests. Enter it before making values.
  static CefRefPtr<CefV8Context> CreateStandalone();

  /// False once the context is released (its frame navigated or went away).
  virtual bool IsValid() = 0;
  /// The page's browser and frame; nullptr for a standalone context.
  virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
  virtual CefRefPtr<CefFrame> GetFrame() = 0;
  /// The window object.
  virtual CefRefPtr<CefV8Value> GetGlobal() = 0;
  /// Makes this the current context until the matching Exit.
  virtual bool Enter() = 0;
  virtual bool Exit() = 0;
  /// True when both stand for the same script context.
  virtual bool IsSame(CefRefPtr<CefV8Context> that) = 0;
  /// Evaluates `code`; true with `retval` on success, false with `exception` on a thrown error.
  virtual bool Eval(const CefString& code, const CefString& script_url, int start_line, CefRefPtr<CefV8Value>& retval,
                    CefRefPtr<CefV8Exception>& exception) = 0;
};

/// An exception thrown by script.
class CefV8Exception : public virtual CefBaseRefCounted {
 public:
  virtual CefString GetMessage() = 0;
  virtual int GetLineNumber() = 0;
};

/// Native body of functions made by CefV8Value::CreateFunction.
class CefV8Handler : public virtual CefBaseRefCounted {
 public:
  /// Runs function `name`; true when handled. A non-empty `exception` is thrown as an Error with
  /// that message; otherwise `retval` (nullptr: undefined) is the result.
  virtual bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
                       CefRefPtr<CefV8Value>& retval, CefString& exception) = 0;
};

/// Accessor of objects made with one (not supported here: pass nullptr).
class CefV8Accessor : public virtual CefBaseRefCounted {};
/// Interceptor of objects made with one (not supported here: pass nullptr).
class CefV8Interceptor : public virtual CefBaseRefCounted {};

/// A script value (held alive while the object lives). The Create* functions make values in the
/// current context and return nullptr without one.
class CefV8Value : public virtual CefBaseRefCounted {
 public:
  typedef cef_v8_propertyattribute_t PropertyAttribute;

  static CefRefPtr<CefV8Value> CreateUndefined();
  static CefRefPtr<CefV8Value> CreateNull();
  static CefRefPtr<CefV8Value> CreateBool(bool value);
  static CefRefPtr<CefV8Value> CreateInt(int32 value);
  static CefRefPtr<CefV8Value> CreateUInt(uint32 value);
  static CefRefPtr<CefV8Value> CreateDouble(double value);
  /// A string of exactly the code units of `value` (unpaired surrogates included).
  static CefRefPtr<CefV8Value> CreateString(const CefString& value);
  /// A plain object in the current context.
  static CefRefPtr<CefV8Value> CreateObject(CefRefPtr<CefV8Accessor> accessor, CefRefPtr<CefV8Interceptor> interceptor);
  static CefRefPtr<CefV8Value> CreateArray(int length);
  /// A function that calls `handler->Execute(name, this, arguments, ...)`.
  static CefRefPtr<CefV8Value> CreateFunction(const CefString& name, CefRefPtr<CefV8Handler> handler);

  virtual bool IsValid() = 0;
  virtual bool IsUndefined() = 0;
  virtual bool IsNull() = 0;
  virtual bool IsBool() = 0;
  virtual bool IsInt() = 0;
  virtual bool IsUInt() = 0;
  virtual bool IsDouble() = 0;
  virtual bool IsString() = 0;
  virtual bool IsObject() = 0;
  virtual bool IsArray() = 0;
  virtual bool IsFunction() = 0;
  virtual bool IsSame(CefRefPtr<CefV8Value> that) = 0;
  virtual bool GetBoolValue() = 0;
  virtual int32 GetIntValue() = 0;
  virtual uint32 GetUIntValue() = 0;
  virtual double GetDoubleValue() = 0;
  /// Every UTF-16 code unit of a string; empty for other values.
  virtual CefString GetStringValue() = 0;
  virtual bool HasValue(const CefString& key) = 0;
  virtual bool HasValue(int index) = 0;
  virtual bool DeleteValue(const CefString& key) = 0;
  /// The property's value, or nullptr when the value is no object.
  virtual CefRefPtr<CefV8Value> GetValue(const CefString& key) = 0;
  virtual CefRefPtr<CefV8Value> GetValue(int index) = 0;
  /// Sets a property; V8_PROPERTY_ATTRIBUTE_READONLY makes it not writable and not configurable.
  virtual bool SetValue(const CefString& key, CefRefPtr<CefV8Value> value, PropertyAttribute attribute) = 0;
  virtual bool SetValue(int index, CefRefPtr<CefV8Value> value) = 0;
  virtual bool GetKeys(std::vector<CefString>& keys) = 0;
  virtual int GetArrayLength() = 0;
  /// The function's name; empty for non-functions.
  virtual CefString GetFunctionName() = 0;
  /// The handler of a function made by CreateFunction; nullptr otherwise.
  virtual CefRefPtr<CefV8Handler> GetFunctionHandler() = 0;
  /// True when the last ExecuteFunction* call threw.
  virtual bool HasException() = 0;
  /// What the last ExecuteFunction* call threw, or nullptr.
  virtual CefRefPtr<CefV8Exception> GetException() = 0;
  virtual bool ClearException() = 0;
  /// Calls the function with `object` as `this` (nullptr: the global object); nullptr when it threw.
  virtual CefRefPtr<CefV8Value> ExecuteFunction(CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments) = 0;
  virtual CefRefPtr<CefV8Value> ExecuteFunctionWithContext(CefRefPtr<CefV8Context> context,
                                                           CefRefPtr<CefV8Value> object,
                                                           const CefV8ValueList& arguments) = 0;
};

/// Registers script `javascript_code` that runs in every new page context before the page's own
/// scripts (call from OnWebKitInitialized). `handler` is not supported: pass nullptr.
bool CefRegisterExtension(const CefString& extension_name, const CefString& javascript_code,
                          CefRefPtr<CefV8Handler> handler);
