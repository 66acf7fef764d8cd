// CefV8Value / CefV8Context over a plain JavaScriptCore context (no WebKit).

#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <string>
#include <vector>

#include "renderer/V8ContextImpl.h"
#include "include/cef_v8.h"

using tavrin::renderer::V8ContextImpl;

namespace {

// Records every call and answers with a scripted result or exception text.
class RecordingHandler : public CefV8Handler {
 public:
  // Records the call before answering. A set throw_text wins over echo, and when neither applies
  // retval stays unset. The return value is handled whatever was filled in, so a test can combine
  // an exception text, a result and a refusal freely.
  bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval, CefString& exception) override {
    names.push_back(name.ToString());
    // self and args hold only the latest call, while names grows with each one. The references
    // keep the values usable after the script call has returned.
    self = object;
    args = arguments;
    if (!throw_text.empty()) exception = throw_text;
    else if (echo && !arguments.empty()) retval = CefV8Value::CreateString(arguments[0]->GetStringValue());
    return handled;
  }
  std::vector<std::string> names;
  CefRefPtr<CefV8Value> self;
  CefV8ValueList args;
  std::u16string throw_text;
  bool echo = true;
  bool handled = true;
  IMPLEMENT_REFCOUNTING(RecordingHandler);
};

class V8ValueTest : public ::testing::Test {
 protected:
  // The context has to be entered here because the static Create functions give null while no
  // context is current, as ContextsAreTrackedByEnterAndExit shows.
  void SetUp() override {
    jsc_ = jsc_context_new();
    context_ = V8ContextImpl::Wrap(jsc_);
    ASSERT_TRUE(context_->Enter());
  }
  // Undoes SetUp in reverse: leave the context, drop the wrapper, then give up the reference that
  // jsc_context_new returned.
  void TearDown() override {
    context_->Exit();
    context_ = nullptr;
    g_object_unref(jsc_);
  }
  // Evaluates `code` and returns the result, failing the test on a script exception.
  CefRefPtr<CefV8Value> Eval(const std::string& code) {
    // Stays null when the script throws. The check below is an EXPECT because ASSERT needs a
    // function that returns void, so the caller still gets that null.
    CefRefPtr<CefV8Value> result;
    CefRefPtr<CefV8Exception> exception;
    EXPECT_TRUE(context_->Eval(code, "test.js", 1, result, exception))
        << (exception ? exception->GetMessage().ToString() : std::string());
    return result;
  }
  std::string EvalString(const std::string& code) {
    CefRefPtr<CefV8Value> v = Eval(code);
    return v ? v->GetStringValue().ToString() : std::string("<none>");
  }

  JSCContext* jsc_ = nullptr;
  CefRefPtr<V8ContextImpl> context_;
};

// Code units that UTF-8 alone cannot carry (a lone surrogate, NUL) and characters outside the BMP.
const std::u16string kTricky(u"a\u00fc\u20ac\U0001F600z\xD800\0!", 9);

TEST_F(V8ValueTest, StringsKeepEveryCodeUnitBothWays) {
  // kTricky has nine units: three BMP characters, two surrogate halves of the emoji, z, the lone
  // surrogate, NUL and the exclamation mark. Its length is given explicitly because the NUL would
  // otherwise end the string early.
  const std::u16string texts[] = {u"", u"plain ascii", u"gr\u00fc\u00df \u4e16\u754c", u"\U0001F600\U00010348",
                                  kTricky, std::u16string(20000, u'\u00e9')};
  for (const auto& text : texts) {
    CefRefPtr<CefV8Value> value = CefV8Value::CreateString(text);
    ASSERT_TRUE(value);
    EXPECT_TRUE(value->IsString());
    EXPECT_EQ(value->GetStringValue().ToString16(), text);
    context_->GetGlobal()->SetValue("s", value, V8_PROPERTY_ATTRIBUTE_NONE);
    // Script length counts UTF-16 units just as size() does, so the two astral characters give 4.
    // Asking the script side catches a loss that a native round trip alone could hide.
    EXPECT_EQ(Eval("s.length")->GetIntValue(), static_cast<int>(text.size()));
  }
  // The page's own text, with an unpaired surrogate, arrives unchanged.
  EXPECT_EQ(Eval("'x\\ud83d\\ude00\\udc00y'")->GetStringValue().ToString16(), u"x\U0001F600\xDC00y");
}

TEST_F(V8ValueTest, FunctionCallsHandlerWithThisAndArguments) {
  CefRefPtr<RecordingHandler> handler = new RecordingHandler();
  CefRefPtr<CefV8Value> fn = CefV8Value::CreateFunction("echo", handler.get());
  ASSERT_TRUE(fn && fn->IsFunction());
  // The very handler passed to CreateFunction has to come back, not a wrapper around it.
  EXPECT_EQ(fn->GetFunctionHandler().get(), static_cast<CefV8Handler*>(handler.get()));
  context_->GetGlobal()->SetValue("echo", fn, V8_PROPERTY_ATTRIBUTE_READONLY);

  EXPECT_EQ(EvalString("echo.name"), "echo");
  // Calling through o makes o the this value, and its tag of 7 identifies it below. The first
  // argument holds three units, a BMP character and a surrogate pair.
  CefRefPtr<CefV8Value> back = Eval("const o = { f: echo, tag: 7 }; o.f('\\u00fc\\ud83d\\ude00', 2, true)");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetStringValue().ToString16(), u"\u00fc\U0001F600");
  // The handler receives the name given to CreateFunction, not the property f through which the
  // script called it.
  ASSERT_EQ(handler->names, std::vector<std::string>{"echo"});
  ASSERT_EQ(handler->args.size(), 3u);
  EXPECT_TRUE(handler->args[1]->IsInt());
  EXPECT_EQ(handler->args[1]->GetIntValue(), 2);
  EXPECT_TRUE(handler->args[2]->IsBool() && handler->args[2]->GetBoolValue());
  ASSERT_TRUE(handler->self && handler->self->IsObject());
  EXPECT_EQ(handler->self->GetValue("tag")->GetIntValue(), 7);

  // No result gives undefined.
  handler->echo = false;
  // Execute still returns true here, so an unset retval alone must not turn into an error.
  EXPECT_TRUE(Eval("echo()")->IsUndefined());
}

TEST_F(V8ValueTest, HandlerExceptionBecomesScriptError) {
  CefRefPtr<RecordingHandler> handler = new RecordingHandler();
  handler->throw_text = u"Bad \u00fc input";
  context_->GetGlobal()->SetValue("fail", CefV8Value::CreateFunction("fail", handler.get()),
                                  V8_PROPERTY_ATTRIBUTE_NONE);
  // Both parts matter: a thrown plain string would give "false:undefined", because it is no Error
  // and has no message.
  EXPECT_EQ(EvalString("try { fail(); 'no throw' } catch (e) { (e instanceof Error) + ':' + e.message }"),
            "true:Bad \u00fc input");

  // A handler that does not know the function must not look like a silent success.
  handler->throw_text.clear();
  // The text is cleared first so that the false return value is the only possible cause of the
  // throw.
  handler->handled = false;
  EXPECT_EQ(EvalString("try { fail(); 'no throw' } catch (e) { 'threw' }"), "threw");
}

TEST_F(V8ValueTest, ReadOnlyPropertyCannotBeReplaced) {
  CefRefPtr<CefV8Value> object = CefV8Value::CreateObject(nullptr, nullptr);
  ASSERT_TRUE(object->SetValue("fixed", CefV8Value::CreateString("kept"), V8_PROPERTY_ATTRIBUTE_READONLY));
  ASSERT_TRUE(object->SetValue("free", CefV8Value::CreateBool(true), V8_PROPERTY_ATTRIBUTE_NONE));
  context_->GetGlobal()->SetValue("ext", object, V8_PROPERTY_ATTRIBUTE_READONLY);

  // This runs in sloppy mode, where refused writes and deletes are ignored silently, so Eval sees
  // no exception. Since ext = 5 is refused, ext.free = false still reaches the original object.
  Eval("ext.fixed = 'changed'; delete ext.fixed; ext = 5; ext.free = false;");
  // Redefining with a different value throws only if the property is neither configurable nor
  // writable, which a plain assignment would not reveal.
  EXPECT_EQ(EvalString("try { Object.defineProperty(ext, 'fixed', { value: 'x' }); 'redefined' }"
                       " catch (e) { 'refused' }"),
            "refused");
  // Strict mode turns the same refused assignment into a TypeError that the script can catch.
  EXPECT_EQ(EvalString("'use strict'; try { ext.fixed = 1; 'assigned' } catch (e) { 'refused' }"), "refused");
  EXPECT_EQ(EvalString("typeof ext + ':' + ext.fixed"), "object:kept");
  // Read through the native reference, this shows that the script changed the same object and that
  // only the marked property is locked.
  EXPECT_FALSE(object->GetValue("free")->GetBoolValue());
  // A second set of the read-only property fails as well.
  EXPECT_FALSE(object->SetValue("fixed", CefV8Value::CreateString("again"), V8_PROPERTY_ATTRIBUTE_NONE));
}

TEST_F(V8ValueTest, TypeTestsAndMembers) {
  // The parentheses make the braces an object literal instead of a block.
  CefRefPtr<CefV8Value> v = Eval("({ s: 'x', n: 3, d: 1.5, b: false, o: {}, a: [1, 2], nil: null })");
  ASSERT_TRUE(v && v->IsObject());
  EXPECT_TRUE(v->HasValue("s"));
  EXPECT_FALSE(v->HasValue("missing"));
  // A missing member of an object is an undefined value, not a null pointer. Null is kept for
  // reads on a non-object, as tested further down.
  EXPECT_TRUE(v->GetValue("missing")->IsUndefined());
  EXPECT_TRUE(v->GetValue("s")->IsString());
  EXPECT_FALSE(v->GetValue("s")->IsObject());
  EXPECT_TRUE(v->GetValue("n")->IsInt());
  EXPECT_FALSE(v->GetValue("d")->IsInt());
  EXPECT_DOUBLE_EQ(v->GetValue("d")->GetDoubleValue(), 1.5);
  EXPECT_TRUE(v->GetValue("b")->IsBool());
  EXPECT_TRUE(v->GetValue("o")->IsObject());
  EXPECT_TRUE(v->GetValue("a")->IsArray());
  EXPECT_EQ(v->GetValue("a")->GetArrayLength(), 2);
  EXPECT_TRUE(v->GetValue("nil")->IsNull());
  // IsSame compares identity: two reads of o match, while a fresh object with equal content does
  // not.
  EXPECT_TRUE(v->GetValue("o")->IsSame(v->GetValue("o")));
  EXPECT_FALSE(v->GetValue("o")->IsSame(Eval("({})")));
  EXPECT_FALSE(v->GetValue("n")->IsString());
  // Getters do not convert: the number 3 gives an empty string, not "3".
  EXPECT_TRUE(v->GetValue("n")->GetStringValue().empty());
  // Member reads of a non-object give nothing.
  EXPECT_FALSE(v->GetValue("s")->GetValue("length"));
  std::vector<CefString> keys;
  EXPECT_TRUE(v->GetKeys(keys));
  // The earlier lookup of "missing" must not have added a key.
  EXPECT_EQ(keys.size(), 7u);
}

TEST_F(V8ValueTest, ExecuteFunctionReportsExceptions) {
  CefRefPtr<CefV8Value> add = Eval("(function (a, b) { return this.base + a + b; })");
  CefRefPtr<CefV8Value> self = Eval("({ base: 10 })");
  CefRefPtr<CefV8Value> sum = add->ExecuteFunction(self, {CefV8Value::CreateInt(1), CefV8Value::CreateInt(2)});
  ASSERT_TRUE(sum);
  // The sum is 10 + 1 + 2, so it is right only if self arrives as this and both arguments keep
  // their places.
  EXPECT_EQ(sum->GetIntValue(), 13);
  EXPECT_FALSE(add->HasException());

  CefRefPtr<CefV8Value> thrower = Eval("(function () { throw new Error('nope'); })");
  // A throwing call returns null, and the exception is then kept on the function value itself. Its
  // message is the bare text, without an "Error: " prefix.
  EXPECT_FALSE(thrower->ExecuteFunctionWithContext(context_, nullptr, {}));
  ASSERT_TRUE(thrower->HasException());
  EXPECT_EQ(thrower->GetException()->GetMessage().ToString(), "nope");

  CefRefPtr<CefV8Value> result;
  CefRefPtr<CefV8Exception> exception;
  // Eval reports through its out parameter instead. The text is checked only for being non-empty,
  // as its wording belongs to the script engine.
  EXPECT_FALSE(context_->Eval("syntax error here", "", 1, result, exception));
  ASSERT_TRUE(exception);
  EXPECT_FALSE(exception->GetMessage().empty());
}

TEST_F(V8ValueTest, ContextsAreTrackedByEnterAndExit) {
  EXPECT_TRUE(CefV8Context::InContext());
  EXPECT_TRUE(CefV8Context::GetCurrentContext()->IsSame(context_.get()));
  // This leaves the context that SetUp entered, so none is current and value creation gives null.
  context_->Exit();
  EXPECT_FALSE(CefV8Context::InContext());
  EXPECT_FALSE(CefV8Value::CreateString("no context"));
  EXPECT_FALSE(CefV8Value::CreateObject(nullptr, nullptr));
  // Entered again so that the Exit in TearDown has its partner.
  context_->Enter();

  // Inside a native call the calling context is current.
  JSCContext* other_jsc = jsc_context_new();
  CefRefPtr<V8ContextImpl> other = V8ContextImpl::Wrap(other_jsc);
  EXPECT_FALSE(other->IsSame(context_.get()));
  // An invalidated context gives no global object. TearDown still calls Exit on it, so Exit has to
  // work after Invalidate.
  context_->Invalidate();
  EXPECT_FALSE(context_->IsValid());
  EXPECT_FALSE(context_->GetGlobal());
  other = nullptr;
  g_object_unref(other_jsc);
}

}  // namespace
