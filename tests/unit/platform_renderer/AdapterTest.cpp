// The V8 API as the program reaches it: through the adapter and the loaded framework, on a
// standalone context (no WebKit).

#include <gtest/gtest.h>

#include "include/cef_v8.h"
#include "include/wrapper/cef_library_loader.h"

namespace {

// Gives the test a native function whose result and error both have to cross the library boundary.
class Twice : public CefV8Handler {
 public:
  bool Execute(const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval, CefString& exception) override {
    if (arguments.size() != 1 || !arguments[0]->IsString()) {
      exception = "Twice wants one string";
      // True means the call was handled; the filled exception string is what makes the script
      // throw.
      return true;
    }
    // Doubling UTF-16 units keeps an unpaired surrogate intact, which valid UTF-8 could not carry.
    std::u16string s = arguments[0]->GetStringValue().ToString16();
    retval = CefV8Value::CreateString(s + s);
    return true;
  }
  IMPLEMENT_REFCOUNTING(Twice);
};

TEST(AdapterTest, StandaloneContextThroughTheFramework) {
  ASSERT_EQ(cef_load_library(TAVRIN_TEST_FRAMEWORK), 1);
  EXPECT_FALSE(CefV8Context::InContext());
  // With no context entered, creating a value yields a null reference.
  EXPECT_FALSE(CefV8Value::CreateString("no context yet"));

  CefRefPtr<CefV8Context> context = CefV8Context::CreateStandalone();
  ASSERT_TRUE(context && context->IsValid());
  EXPECT_FALSE(context->GetBrowser());
  ASSERT_TRUE(context->Enter());
  EXPECT_TRUE(CefV8Context::GetCurrentContext()->IsSame(context));

  CefRefPtr<CefV8Value> global = context->GetGlobal();
  ASSERT_TRUE(global->SetValue("twice", CefV8Value::CreateFunction("twice", new Twice()),
                               V8_PROPERTY_ATTRIBUTE_READONLY));
  CefRefPtr<CefV8Value> result;
  CefRefPtr<CefV8Exception> exception;
  ASSERT_TRUE(context->Eval("twice('\\ud83d\\ude00\\udc00')", "", 1, result, exception));
  // The script passes d83d de00 dc00, a pair and a lone low surrogate; doubled, that is six units,
  // and the lone ones must come back unchanged.
  EXPECT_EQ(result->GetStringValue().ToString16(), u"\U0001F600\xDC00\U0001F600\xDC00");
  // A number fails the argument check, so Eval returns false and fills the exception.
  EXPECT_FALSE(context->Eval("twice(1)", "", 1, result, exception));
  ASSERT_TRUE(exception);
  EXPECT_EQ(exception->GetMessage().ToString(), "Twice wants one string");

  EXPECT_TRUE(context->Exit());
  EXPECT_FALSE(CefV8Context::InContext());
  context = nullptr;
  EXPECT_EQ(cef_unload_library(), 1);
}

}  // namespace
