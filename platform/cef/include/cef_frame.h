#pragma once
/// CefFrame: one frame of a browser's page.

#include "include/cef_base.h"
#include "include/cef_process_message.h"
#include "include/internal/cef_types.h"

class CefBrowser;
class CefV8Context;

class CefFrame : public virtual CefBaseRefCounted {
 public:
  /// False once the frame is gone.
  virtual bool IsValid() = 0;
  virtual bool IsMain() = 0;
  virtual bool IsFocused() = 0;
  virtual CefString GetName() = 0;
  virtual int64 GetIdentifier() = 0;
  virtual CefString GetURL() = 0;
  virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
  /// Loads `url` into this frame (UI thread in the browser process).
  virtual void LoadURL(const CefString& url) = 0;
  /// Runs script in the frame's page.
  virtual void ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) = 0;
  /// The frame's script context (web process only; nullptr elsewhere).
  virtual CefRefPtr<CefV8Context> GetV8Context() = 0;
  /// Sends `message` to the other side of this frame (browser → PID_RENDERER, web process →
  /// PID_BROWSER). The message becomes read-only.
  virtual void SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) = 0;
};
