/*
 * Gives page scripts native functions to call and passes query traffic to the message router. The
 * start data arrives in OnRenderThreadCreated and is kept until OnWebKitInitialized registers it,
 * so the extension depends on that order. Each new context then goes to the router first and gets
 * its own tavrinTest object, whose functions all lead to one Execute that picks the body by name.
 */
#include "helper/TestRenderApp.h"

#include <cstdio>
#include <string>

namespace tavrin::test {
namespace {

// Native bodies of window.tavrinTest's functions.
class TestFunctions : public CefV8Handler {
 public:
  bool Execute(const CefString& name, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval, CefString& exception) override {
    const std::string fn = name.ToString();
    if (fn == "echo") {
      // A call without arguments answers an empty string, not undefined.
      retval = CefV8Value::CreateString(arguments.empty() ? CefString() : arguments[0]->GetStringValue());
      return true;
    }
    if (fn == "units") {
      // The code units as the native side received them, in hex: proves nothing was lost on the way in.
      std::string hex;
      if (!arguments.empty() && arguments[0]->IsString()) {
        for (char16_t unit : arguments[0]->GetStringValue().ToString16()) {
          // Six bytes are needed at most: a separating space, four digits and the terminator. The
          // text "ü😀" becomes "00fc d83d de00".
          char buf[8];
          std::snprintf(buf, sizeof buf, "%s%04x", hex.empty() ? "" : " ", static_cast<unsigned>(unit));
          hex += buf;
        }
      }
      retval = CefV8Value::CreateString(hex);
      return true;
    }
    if (fn == "fail") {
      // The call counts as handled although it fails; the text is what becomes the script error.
      // False is left for unknown names.
      exception = std::u16string(u"Native failure: \u00fc\U0001F600");
      return true;
    }
    return false;
  }
  IMPLEMENT_REFCOUNTING(TestFunctions);
};

}  // namespace

CefMessageRouterConfig test_router_config() {
  CefMessageRouterConfig config;
  config.js_query_function = "zephQuery";
  config.js_cancel_function = "zephCancelQuery";
  return config;
}

TestRenderHandler::TestRenderHandler() : router_(CefMessageRouterRendererSide::Create(test_router_config())) {}

// Missing start data leaves the code empty instead of dereferencing null.
void TestRenderHandler::OnRenderThreadCreated(CefRefPtr<CefListValue> extra_info) {
  extension_code_ = extra_info ? extra_info->GetString(0) : CefString();
}

void TestRenderHandler::OnWebKitInitialized() {
  // The null handler means that the extension is script only and has no native functions.
  CefRegisterExtension("test/extension", extension_code_, nullptr);
}

void TestRenderHandler::OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                         CefRefPtr<CefV8Context> context) {
  router_->OnContextCreated(browser, frame, context);
  // One handler serves the three functions of this context, since Execute tells them apart by
  // name.
  CefRefPtr<CefV8Handler> functions = new TestFunctions();
  CefRefPtr<CefV8Value> object = CefV8Value::CreateObject(nullptr, nullptr);
  for (const char* name : {"echo", "units", "fail"})
    object->SetValue(name, CefV8Value::CreateFunction(name, functions), V8_PROPERTY_ATTRIBUTE_READONLY);
  object->SetValue("fixed", CefV8Value::CreateString("original"), V8_PROPERTY_ATTRIBUTE_READONLY);
  context->GetGlobal()->SetValue("tavrinTest", object, V8_PROPERTY_ATTRIBUTE_READONLY);
}

void TestRenderHandler::OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                          CefRefPtr<CefV8Context> context) {
  router_->OnContextReleased(browser, frame, context);
}

bool TestRenderHandler::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                 CefProcessId source_process, CefRefPtr<CefProcessMessage> message) {
  // True tells the caller that the router consumed the message; no other message is handled here.
  return router_->OnProcessMessageReceived(browser, frame, source_process, message);
}

}  // namespace tavrin::test
