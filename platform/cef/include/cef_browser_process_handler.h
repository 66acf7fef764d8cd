#pragma once
/// CefBrowserProcessHandler: browser-process events.

#include "include/cef_base.h"
#include "include/cef_command_line.h"
#include "include/cef_values.h"

class CefBrowserProcessHandler : public virtual CefBaseRefCounted {
 public:
  /// The engine's context is ready (UI thread, once, after the message loop has started).
  virtual void OnContextInitialized() {}
  /// A sub-process is about to start (the web processes are started by the engine itself).
  virtual void OnBeforeChildProcessLaunch(CefRefPtr<CefCommandLine> command_line) { (void)command_line; }
  /// A new web process is being set up (TID_IO); `extra_info` is handed to its
  /// CefRenderProcessHandler::OnRenderThreadCreated.
  virtual void OnRenderProcessThreadCreated(CefRefPtr<CefListValue> extra_info) { (void)extra_info; }
  /// External message pumps only; never called here.
  virtual void OnScheduleMessagePumpWork(int64 delay_ms) { (void)delay_ms; }
};
