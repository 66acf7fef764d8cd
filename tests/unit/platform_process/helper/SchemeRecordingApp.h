#pragma once
/// The application object of the scheme test's web processes: records the custom schemes its
/// OnRegisterCustomSchemes registers and shows them to every page as window.registeredSchemes.

#include <string>

#include "include/cef_app.h"
#include "include/cef_render_process_handler.h"

namespace tavrin::test {

/// Sets window.registeredSchemes (the names registered in this process, "," between them, or
/// "none") in every new page context. Renderer thread.
class SchemeRecordingHandler : public CefRenderProcessHandler {
 public:
  explicit SchemeRecordingHandler(const std::string* registered) : registered_(registered) {}
  void OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefV8Context> context) override;

 private:
  const std::string* registered_;
  IMPLEMENT_REFCOUNTING(SchemeRecordingHandler);
};

/// Registers "tavrinone" and "tavrintwo" and records each registration that succeeded.
class SchemeRecordingApp : public CefApp {
 public:
  void OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar) override;
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return handler_; }

 private:
  std::string registered_;
  CefRefPtr<SchemeRecordingHandler> handler_ = new SchemeRecordingHandler(&registered_);
  IMPLEMENT_REFCOUNTING(SchemeRecordingApp);
};

}  // namespace tavrin::test
