/*
 * Registers the helper's two custom schemes and publishes the accepted names in new page contexts;
 * both steps share registered_, so the names have to be there before a context is created.
 */
#include "helper/SchemeRecordingApp.h"

#include "include/cef_v8.h"

namespace tavrin::test {

void SchemeRecordingApp::OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar) {
  for (const char* name : {"tavrinone", "tavrintwo"}) {
    // A refused scheme is skipped, so with one refusal the list has no comma.
    if (!registrar->AddCustomScheme(name, CEF_SCHEME_OPTION_STANDARD | CEF_SCHEME_OPTION_CORS_ENABLED)) continue;
    if (!registered_.empty()) registered_ += ",";
    registered_ += name;
  }
}

void SchemeRecordingHandler::OnContextCreated(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                              CefRefPtr<CefV8Context> context) {
  const std::string text = registered_->empty() ? std::string("none") : *registered_;
  context->GetGlobal()->SetValue("registeredSchemes", CefV8Value::CreateString(text), V8_PROPERTY_ATTRIBUTE_NONE);
}

}  // namespace tavrin::test
