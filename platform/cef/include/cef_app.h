#pragma once
/// CefApp and the process-level operations: CefExecuteProcess, CefInitialize, the message loop and
/// CefShutdown.

#include "include/cef_base.h"
#include "include/cef_browser_process_handler.h"
#include "include/cef_command_line.h"
#include "include/cef_render_process_handler.h"
#include "include/cef_scheme.h"
#include "include/internal/cef_types.h"

/// The application object of every process.
class CefApp : public virtual CefBaseRefCounted {
 public:
  /// Last chance to change the process's command line (before CefInitialize / CefExecuteProcess).
  virtual void OnBeforeCommandLineProcessing(const CefString& process_type, CefRefPtr<CefCommandLine> command_line) {
    (void)process_type, (void)command_line;
  }
  /// Register custom schemes (called in every process, on its main thread).
  virtual void OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar) { (void)registrar; }
  virtual CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() { return nullptr; }
  virtual CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() { return nullptr; }
};

/// For a sub-process (a "--type=..." switch): runs its role and returns its exit code (a web
/// process returns 0 at once: WebKit owns its loop). Otherwise -1.
int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application, void* windows_sandbox_info);
/// Starts the engine in the browser process (main thread, once). False on failure (e.g. no display),
/// with the reason on standard error.
bool CefInitialize(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> application,
                   void* windows_sandbox_info);
/// Stops the engine (main thread, after the message loop has returned).
void CefShutdown();
/// Runs one non-blocking iteration of the main loop.
void CefDoMessageLoopWork();
/// Runs the main loop until CefQuitMessageLoop.
void CefRunMessageLoop();
/// Makes CefRunMessageLoop return (main thread).
void CefQuitMessageLoop();
