// The page functions of "shared_storage", the start data and the render process handler's context
// objects, over standalone script contexts of the real framework (no WebKit, no page).

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "StdoutCapture.h"
#include "TempHome.h"
#include "browser/helper/ListInterpret.h"
#include "browser/v8/ZEPHExtensionRegisterer.h"
#include "browser/v8/extension/SharedStorageFunctionHandler.h"
#include "browser/zcef/RenderProcessHandler.h"
#include "include/cef_v8.h"
#include "include/cef_values.h"
#include "include/wrapper/cef_library_loader.h"
#include "include/wrapper/cef_message_router.h"

namespace {

namespace fs = std::filesystem;

// Loads the framework once for the whole test process.
bool framework_loaded() {
    // The static runs the load on the first call and keeps its result, so later callers get the
    // same answer without loading again. cef_load_library returns 1 on success.
    static const bool loaded = cef_load_library(TAVRIN_TEST_FRAMEWORK) == 1;
    return loaded;
}

// The router puts functions with these two names on the window of each context it is told about.
// The scripts below look for them under exactly these names.
CefMessageRouterConfig router_config() {
    CefMessageRouterConfig config;
    config.js_query_function = "zephQuery";
    config.js_cancel_function = "zephCancelQuery";
    return config;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, the same as an empty file, so tests that care check for existence separately.
std::string file_content(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Shown to every script: attempt(f) gives "ok:<result>" or "threw:<message>".
const char* const kPrelude = R"JS(
  var ss = corvantis_extension.shared_storage;
  var A = { namespace: 'abc', key: 'key' };
  function attempt(f) {
    try { const r = f(); return 'ok:' + (typeof r === 'string' ? r : String(r)); }
    catch (e) { return 'threw:' + (e && e.message); }
  }
)JS";

// Each test has its own temporary home and its own script context, so neither stored values nor
// script variables carry over to the next test.
class ExtensionTest : public ::testing::Test {
protected:
    // The framework's functions can be called only after the library is loaded, so this comes
    // before any SetUp creates a context.
    static void SetUpTestSuite() { ASSERT_TRUE(framework_loaded()); }

    // The order matters. The context is entered before values are made in it, the router exists
    // before the handler that takes it, and the handler installs corvantis_extension before the
    // prelude, whose first line reads it.
    void SetUp() override {
        // Without a temporary home the test stops here, before a script can store anything.
        ASSERT_FALSE(home.home().empty());
        context = CefV8Context::CreateStandalone();
        ASSERT_TRUE(context && context->Enter());
        router = CefMessageRouterRendererSide::Create(router_config());
        handler = new zeph::browser::zcef::RenderProcessHandler(nullptr, router);
        handler->OnContextCreated(nullptr, nullptr, context);
        Eval(kPrelude);
    }

    void TearDown() override {
        // TearDown also runs when SetUp stopped early, and then there may be no context to
        // release.
        if (!context) return;
        // The handler and its router let go of the context while it is still entered. Exit and
        // dropping the reference follow.
        handler->OnContextReleased(nullptr, nullptr, context);
        context->Exit();
        context = nullptr;
    }

    // Evaluates `code` in the context; its result as a string, or "<exception: ...>".
    std::string Eval(const std::string& code, CefRefPtr<CefV8Context> in = nullptr) {
        // Without a second argument the script runs in the fixture's own context.
        CefRefPtr<CefV8Context> target = in ? in : context;
        CefRefPtr<CefV8Value> result;
        CefRefPtr<CefV8Exception> exception;
        if (!target->Eval(code, "test.js", 1, result, exception))
            return "<exception: " + (exception ? exception->GetMessage().ToString() : std::string()) + ">";
        return result ? result->GetStringValue().ToString() : std::string("<none>");
    }
    // Returns the result as UTF-16 without a detour through UTF-8, which has no valid form for a
    // lone surrogate such as 0xD800.
    std::u16string Eval16(const std::string& code) {
        CefRefPtr<CefV8Value> result;
        CefRefPtr<CefV8Exception> exception;
        if (!context->Eval(code, "test.js", 1, result, exception) || !result) return u"<exception>";
        return result->GetStringValue().ToString16();
    }

    // Where a value must lie on disk: namespace 'abc' and key 'key' give abc/key below the storage
    // directory. Tests use it to look at files without going through the page functions.
    fs::path value_path(const std::string& name_space, const std::string& key) const {
        return home.storage() / name_space / key;
    }

    tavrin::test::TempHome home;
    CefRefPtr<CefV8Context> context;
    CefRefPtr<CefMessageRouterRendererSide> router;
    CefRefPtr<zeph::browser::zcef::RenderProcessHandler> handler;
};

TEST_F(ExtensionTest, EveryWrongArgumentShapeGetsItsText) {
    struct Case {
        const char* call;
        const char* expected;
    };
    // A call without arguments and a call with undefined get different texts: the first is decided
    // by the argument count, the second by the type.
    const std::string missing = "threw:Missing first argument";
    const std::string not_object =
        "threw:Fist argument must be an object in form {'namespace': <id>, 'key': <key>}!";
    // Only primitive strings pass. Arrays and functions count as objects and get as far as this
    // check, while new String('abc') fails it because it is an object.
    const std::string bad_namespace = "threw:Namespace value must be a valid string!!";
    const std::string bad_key = "threw:Key value must be a valid string!!";
    // The checks run in a fixed order and the first failure wins: first argument, namespace type,
    // key type, namespace characters, key characters, then the data of a put. So the call with
    // namespace 'ab-c' and no data reports the namespace. 'ab1' is refused although 'abc' and
    // '123' are accepted elsewhere. Inherited members are read like own ones, so the Object.create
    // call gets as far as the storage and fails only because nothing is stored there. The names of
    // 1 << 20 characters get a text of their own.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ss.get()", missing},
        {"ss.put()", missing},
        {"ss.exists()", missing},
        {"ss.remove()", missing},
        {"ss.get(undefined)", not_object},
        {"ss.get(null)", not_object},
        {"ss.put(5, 'x')", not_object},
        {"ss.exists('abc')", not_object},
        {"ss.remove(true)", not_object},
        {"ss.get(Symbol('s'))", not_object},
        {"ss.get({})", bad_namespace},
        {"ss.get([])", bad_namespace},
        {"ss.get(function () {})", bad_namespace},
        {"ss.get({ namespace: 5, key: 'key' })", bad_namespace},
        {"ss.get({ namespace: null, key: 'key' })", bad_namespace},
        {"ss.get({ namespace: new String('abc'), key: 'key' })", bad_namespace},
        {"ss.get({ namespace: ['abc'], key: 'key' })", bad_namespace},
        {"ss.get({ key: 'key' })", bad_namespace},
        {"ss.get({ namespace: 'abc' })", bad_key},
        {"ss.put({ namespace: 'abc', key: 7 }, 'x')", bad_key},
        {"ss.exists({ namespace: 'abc', key: {} })", bad_key},
        {"ss.get(Object.create({ namespace: 'abc', key: 'key' }))", "threw:Not valid storage for read!"},
        {"ss.get({ namespace: 'ab1', key: 'key' })", "threw:Namespace constraint violation!"},
        {"ss.get({ namespace: 'a\\u0000b', key: 'key' })", "threw:Namespace constraint violation!"},
        {"ss.put({ namespace: '..', key: 'key' }, 'x')", "threw:Namespace constraint violation!"},
        {"ss.put({ namespace: 'g\\u00fcltig', key: 'key' }, 'x')", "threw:Namespace constraint violation!"},
        {"ss.put({ namespace: 'abc', key: '../../x' }, 'x')", "threw:Key constraint violation!"},
        {"ss.put({ namespace: 'abc', key: 'a/b' }, 'x')", "threw:Key constraint violation!"},
        {"ss.exists({ namespace: 'abc', key: 'k\\u0000' })", "threw:Key constraint violation!"},
        {"ss.put({ namespace: 'ab-c', key: '1a' })", "threw:Namespace constraint violation!"},
        {"ss.put(A)", "threw:Not a valid data! Please specify data as a second argument. Data must be valid string"},
        {"ss.put(A, 5)", "threw:Not a valid data! Please specify data as a second argument. Data must be valid string"},
        {"ss.put(A, null)", "threw:Not a valid data! Please specify data as a second argument. Data must be valid string"},
        {"ss.put(A, new String('x'))",
         "threw:Not a valid data! Please specify data as a second argument. Data must be valid string"},
        {"ss.put(A, undefined, 'x')",
         "threw:Not a valid data! Please specify data as a second argument. Data must be valid string"},
        {"ss.get(A)", "threw:Not valid storage for read!"},
        {"ss.remove(A)", "threw:Cannot remove resource!"},
        {"ss.exists(A)", "ok:false"},
        {"ss.get({ namespace: 'abc', key: 'x'.repeat(1 << 20) })", "threw:Cannot check storage validity"},
        {"ss.put({ namespace: '1'.repeat(1 << 20), key: '1' }, 'x')", "threw:Cannot check storage validity"},
    };
    // Each call is wrapped in an arrow function so that it runs inside attempt(), which turns an
    // exception into text.
    for (const auto& c : cases) EXPECT_EQ(Eval("attempt(() => " + c.first + ")"), c.second) << c.first;
    // None of the failed calls stored anything.
    EXPECT_FALSE(fs::exists(home.home() / "Library"));
}

TEST_F(ExtensionTest, AGetterThatThrowsIsNoCrash) {
    const std::string answer =
        Eval("attempt(() => ss.get({ get namespace() { throw new Error('page getter'); }, key: 'key' }))");
    // rfind with position 0 tests for a prefix. Just the fact that the call threw is fixed here,
    // not which message the page sees.
    EXPECT_EQ(answer.rfind("threw:", 0), 0u) << answer;
    EXPECT_FALSE(fs::exists(home.home() / "Library"));
}

TEST_F(ExtensionTest, TextsRoundTripAsUtf16CodeUnits) {
    // The NUL text needs its explicit length of 11, since the constructor would otherwise stop at
    // the first NUL. The last text has 1,048,576 units plus a surrogate pair, 1,048,578 in all,
    // which makes a file of 2,097,156 bytes.
    const std::vector<std::u16string> texts = {
        u"",
        u"plain",
        u"gr\u00fc\u00df \u4e16\u754c \u20ac",
        u"\U0001F600\U00010348",
        std::u16string(u"nul\0inside\0", 11),
        std::u16string(1, char16_t(0xD800)),  // a lone surrogate is a code unit like any other
        std::u16string(1 << 20, u'\u00e9') + u"\U0001F600",
    };
    for (const std::u16string& text : texts) {
        CefRefPtr<CefV8Value> value = CefV8Value::CreateString(text);
        ASSERT_TRUE(value);
        // The text is handed over as a global instead of being pasted into the script, so neither
        // quoting nor the script's UTF-8 encoding can change it.
        ASSERT_TRUE(context->GetGlobal()->SetValue("text", value, V8_PROPERTY_ATTRIBUTE_NONE));
        EXPECT_EQ(Eval("attempt(() => ss.put(A, text))"), "ok:undefined");
        EXPECT_EQ(Eval16("ss.get(A)"), text);
        EXPECT_EQ(Eval("String(ss.get(A) === text && ss.exists(A))"), "true");
        const std::string bytes = file_content(value_path("abc", "key"));
        // This must be an ASSERT: memcmp below reads bytes.size() bytes from both sides and would
        // run past the end of the shorter one.
        ASSERT_EQ(bytes.size(), text.size() * 2);
        EXPECT_EQ(0, std::memcmp(bytes.data(), text.data(), bytes.size()));
    }
    // Five characters make a ten-byte file, little-endian, without mark or terminator.
    Eval("ss.put({ namespace: '123', key: '456' }, 'Hello')");
    // The expected string needs its length of 10 because every second byte is NUL.
    EXPECT_EQ(file_content(value_path("123", "456")), std::string("H\0e\0l\0l\0o\0", 10));
    // An astral character is two code units, four bytes.
    Eval("ss.put({ namespace: '123', key: '7' }, '\\u{1F600}')");
    // U+1F600 is the pair D83D DE00. With the low byte of each unit first, that is 3D D8 00 DE.
    EXPECT_EQ(file_content(value_path("123", "7")), std::string("\x3d\xd8\x00\xde", 4));
    // Further arguments are ignored; remove deletes the file.
    EXPECT_EQ(Eval("attempt(() => ss.put(A, 'first', 'second'))"), "ok:undefined");
    // The value stored here before was over two million bytes long. Getting exactly "first" back
    // shows that put replaces the file and does not just overwrite its beginning.
    EXPECT_EQ(Eval("ss.get(A)"), "first");
    EXPECT_EQ(Eval("attempt(() => ss.remove(A))"), "ok:undefined");
    EXPECT_FALSE(fs::exists(value_path("abc", "key")));
    EXPECT_EQ(Eval("attempt(() => ss.exists(A))"), "ok:false");
}

TEST_F(ExtensionTest, FilesOfOddLengthAndEmptyValues) {
    // A put writes two bytes for each code unit and so cannot make a file of odd length. The test
    // therefore creates the directory and the files itself, and the permission check at the end
    // then covers a directory that put found already there.
    fs::create_directories(home.storage() / "odd");
    std::ofstream(value_path("odd", "three"), std::ios::binary) << std::string("A\0B", 3);
    std::ofstream(value_path("odd", "one"), std::ios::binary) << std::string("Z", 1);
    // Three bytes hold one whole unit, 0x0041 or 'A', and the single byte left over is dropped.
    // The file of one byte below has no whole unit and reads as an empty string.
    EXPECT_EQ(Eval("ss.get({ namespace: 'odd', key: 'three' })"), "A");
    EXPECT_EQ(Eval("String(ss.get({ namespace: 'odd', key: 'one' }).length)"), "0");
    // An empty string makes an empty file that exists.
    EXPECT_EQ(Eval("attempt(() => ss.put({ namespace: 'odd', key: 'empty' }, ''))"), "ok:undefined");
    EXPECT_TRUE(fs::exists(value_path("odd", "empty")));
    EXPECT_EQ(fs::file_size(value_path("odd", "empty")), 0u);
    // A stored empty string is returned like any value, unlike an absent one, for which get
    // throws.
    EXPECT_EQ(Eval("ss.get({ namespace: 'odd', key: 'empty' }) === '' && ss.exists({ namespace: 'odd', key: 'empty' })"
                   " ? 'empty' : 'not empty'"),
              "empty");
    // After the first put the namespace directory is private.
    EXPECT_EQ(fs::status(home.storage() / "odd").permissions() & fs::perms::mask, fs::perms::owner_all);
}

TEST_F(ExtensionTest, ObjectsAreReadOnlyAndEachContextGetsItsOwn) {
    // Strict mode is needed because ordinary script code ignores a write to a read-only member
    // without an error. Here it throws, and slice(0, 5) cuts the outcome down to "threw". A write
    // that went through would give "ok:un" or similar. The identity check then shows that the
    // object is still the same one.
    EXPECT_EQ(Eval(R"JS(
      'use strict';
      const before = corvantis_extension.shared_storage;
      const r = [];
      for (const f of [() => { corvantis_extension = 1; }, () => { corvantis_extension.shared_storage = 1; },
                       () => { ss.get = null; }, () => { delete ss.put; },
                       () => Object.defineProperty(window, 'corvantis_extension', { value: 2 })])
        r.push(attempt(f).slice(0, 5));
      r.push(corvantis_extension.shared_storage === before);
      r.push(['get', 'put', 'exists', 'remove'].map(n => typeof ss[n]).join(','));
      r.push(Object.keys(corvantis_extension).join(','));
      r.push(typeof zephQuery + ' ' + typeof zephCancelQuery);
      r.join(' ')
    )JS"),
              "threw threw threw threw threw true function,function,function,function shared_storage "
              "function function");
    // A page may add its own members to the objects; a new context does not see them.
    Eval("corvantis_extension.mark = 1; ss.mark = 2;");
    // The second context is entered while the first still is, so it has to be exited before
    // TearDown exits the first.
    CefRefPtr<CefV8Context> second = CefV8Context::CreateStandalone();
    ASSERT_TRUE(second && second->Enter());
    handler->OnContextCreated(nullptr, nullptr, second);
    // The prelude runs again because ss and attempt are variables of one context and do not exist
    // in the new one.
    EXPECT_EQ(Eval(std::string(kPrelude) + "typeof corvantis_extension.mark + ' ' + typeof ss.mark", second),
              "undefined undefined");
    // Both contexts reach the same values.
    Eval("ss.put({ namespace: 'both', key: 'key' }, 'shared')", second);
    handler->OnContextReleased(nullptr, nullptr, second);
    second->Exit();
    second = nullptr;
    // The value was written through a context that has since been released. It lives in the file,
    // so the first context can still read it.
    EXPECT_EQ(Eval("ss.get({ namespace: 'both', key: 'key' })"), "shared");
}

TEST_F(ExtensionTest, HandlerRefusesOnlyUnknownFunctionNames) {
    // Execute is called directly here, so its return value and its exception text can be seen
    // apart, which a script cannot do.
    CefRefPtr<zeph::browser::v8::extension::SharedStorageFunctionHandler> functions =
        new zeph::browser::v8::extension::SharedStorageFunctionHandler();
    // Script objects can be created only inside an entered context, which SetUp has provided.
    CefRefPtr<CefV8Value> address = CefV8Value::CreateObject(nullptr, nullptr);
    address->SetValue("namespace", CefV8Value::CreateString("abc"), V8_PROPERTY_ATTRIBUTE_NONE);
    address->SetValue("key", CefV8Value::CreateString("key"), V8_PROPERTY_ATTRIBUTE_NONE);
    CefRefPtr<CefV8Value> retval;
    CefString exception;
    // False means that the name is not one of the handler's functions. The exception text stays
    // empty in that case.
    EXPECT_FALSE(functions->Execute("clear", nullptr, {address}, retval, exception));
    EXPECT_TRUE(exception.empty());
    EXPECT_TRUE(functions->Execute("exists", nullptr, {address}, retval, exception));
    ASSERT_TRUE(retval && retval->IsBool());
    EXPECT_FALSE(retval->GetBoolValue());
    // True means that the call was handled, not that it succeeded: the failure is reported in the
    // exception text alone.
    EXPECT_TRUE(functions->Execute("get", nullptr, {address}, retval, exception));
    EXPECT_EQ(exception.ToString(), "Not valid storage for read!");

    zeph::browser::v8::ZEPHExtensionRegisterer registerer;
    const auto extensions = registerer.get_registered_extensions();
    ASSERT_EQ(extensions.size(), 1u);
    // This name is also the member under which scripts find the functions in corvantis_extension.
    EXPECT_EQ(extensions[0]->get_name(), "shared_storage");
}

TEST(ListInterpretTest, WrapperScriptIsElementZero) {
    ASSERT_TRUE(framework_loaded());
    using zeph::browser::helper::ListInterpret;
    const std::string script = "window.x = 'gr\xc3\xbc\xc3\x9f \xf0\x9f\x98\x80';";
    CefRefPtr<CefListValue> list = CefListValue::Create();
    // The wrapper object is a temporary. The script survives it because it is written into the
    // list, where the second wrapper below finds it.
    ListInterpret(list).set_wrapper_script(script);
    EXPECT_EQ(list->GetSize(), 1u);
    EXPECT_EQ(list->GetString(0).ToString16(), u"window.x = 'gr\u00fc\u00df \U0001F600';");
    EXPECT_EQ(ListInterpret(list).get_wrapper_script(), script);
    // Absent, empty, not a string, or no list at all: an empty script.
    EXPECT_EQ(ListInterpret(CefListValue::Create()).get_wrapper_script(), "");
    CefRefPtr<CefListValue> other = CefListValue::Create();
    // An element 0 that exists but holds a number must read as an empty script, not as "5".
    other->SetInt(0, 5);
    EXPECT_EQ(ListInterpret(other).get_wrapper_script(), "");
    other->SetString(0, "");
    EXPECT_EQ(ListInterpret(other).get_wrapper_script(), "");
    // Writing without a list does nothing, and reading without one gives the empty script.
    ListInterpret(nullptr).set_wrapper_script("ignored");
    EXPECT_EQ(ListInterpret(nullptr).get_wrapper_script(), "");
}

TEST(RenderProcessHandlerTest, WrapperScriptIsLoggedCutAtTheLoggersLimit) {
    // This test does not use the fixture, so it has to make sure of the framework itself.
    ASSERT_TRUE(framework_loaded());
    CefRefPtr<zeph::browser::zcef::RenderProcessHandler> handler =
        new zeph::browser::zcef::RenderProcessHandler(nullptr, nullptr);
    const std::string prefix = "OnRenderThreadCreated: Wrapper script ";
    struct Case {
        std::string script;
        std::string logged;
    };
    // The prefix has 38 characters, so 1999 - 38 = 1961 of the 3000 are expected in the log. The
    // "[info]" tag in front does not count towards the limit.
    const std::string long_script(3000, 's');
    for (const Case& c : std::vector<Case>{{"", ""}, {"window.a = 1;", "window.a = 1;"},
                                           {long_script, long_script.substr(0, 1999 - prefix.size())}}) {
        CefRefPtr<CefListValue> list = CefListValue::Create();
        // For the empty case the list stays without any element, as when no script was set.
        if (!c.script.empty()) list->SetString(0, c.script);
        lib_test::StdoutCapture capture;
        handler->OnRenderThreadCreated(list);
        const std::string out = capture.stop();
        // The newline in the search text matters: without it, a script logged beyond the cut would
        // still match.
        EXPECT_NE(out.find("[info]    " + prefix + c.logged + "\n"), std::string::npos) << out.substr(0, 200);
    }
    // No start data at all is an empty script too.
    lib_test::StdoutCapture capture;
    handler->OnRenderThreadCreated(nullptr);
    EXPECT_NE(capture.stop().find(prefix + "\n"), std::string::npos);
    // Outside a web process the extension is only recorded; a context without a router still gets
    // its objects.
    handler->OnWebKitInitialized();
    CefRefPtr<CefV8Context> context = CefV8Context::CreateStandalone();
    ASSERT_TRUE(context && context->Enter());
    handler->OnContextCreated(nullptr, nullptr, context);
    CefRefPtr<CefV8Value> result;
    CefRefPtr<CefV8Exception> exception;
    ASSERT_TRUE(context->Eval("typeof corvantis_extension.shared_storage.get + ' ' + typeof zephQuery", "", 1, result,
                              exception));
    // The page functions do not depend on the router. The query function comes from it, and so it
    // is undefined here.
    EXPECT_EQ(result->GetStringValue().ToString(), "function undefined");
    // With no router to pass the message to, the handler reports it as not handled.
    EXPECT_FALSE(handler->OnProcessMessageReceived(nullptr, nullptr, PID_BROWSER, nullptr));
    context->Exit();
}

} // namespace
