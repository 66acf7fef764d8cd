#pragma once
/// The render side the page tests run inside WebKit's web process: native test functions, the
/// page extension from the start data, and the renderer side of the message router.

#include "include/cef_app.h"
#include "include/cef_render_process_handler.h"
#include "include/wrapper/cef_message_router.h"

namespace tavrin::test {

/// window.tavrinTest = { echo(s), units(s), fail(), fixed } (all read-only) in every context;
/// element 0 of the start data is registered as the extension "test/extension".
class TestRenderHandler : public CefRenderProcessHandler {
 public:
  TestRenderHandler();

  void OnRenderThreadCreated(CefRefPtr<CefListValue> extra_info) override;
  void OnWebKitInitialized() override;
  void OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefV8Context> context) override;
  void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                         CefRefPtr<CefV8Context> context) override;
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                CefProcessId source_process, CefRefPtr<CefProcessMessage> message) override;

 private:
  CefRefPtr<CefMessageRouterRendererSide> router_;
  CefString extension_code_;
  IMPLEMENT_REFCOUNTING(TestRenderHandler);
};

/// The application object of the test's sub-process entry.
class TestApp : public CefApp {
 public:
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return handler_; }

 private:
  CefRefPtr<TestRenderHandler> handler_ = new TestRenderHandler();
  IMPLEMENT_REFCOUNTING(TestApp);
};

/// The router configuration of the page tests.
CefMessageRouterConfig test_router_config();

}  // namespace tavrin::test
