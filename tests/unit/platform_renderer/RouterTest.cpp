// Both sides of the message router back to back, without WebKit: page contexts are plain
// JavaScriptCore contexts, and the process messages travel through their GVariant form.

#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "EngineStubs.h"
#include "include/wrapper/cef_message_router.h"
#include "net/ProcessMessage.h"
#include "renderer/MessageRouterBrowserSide.h"
#include "renderer/MessageRouterRendererSide.h"
#include "renderer/V8ContextImpl.h"
#include "values/ValueVariant.h"

using tavrin::renderer::V8ContextImpl;

namespace {

// A message as it arrives on the other side: through the wire form, read-only.
CefRefPtr<CefProcessMessage> over_the_wire(CefRefPtr<CefProcessMessage> message) {
  // Sinking the floating reference makes this function the owner, so the variant can be decoded
  // and then released. The name is not part of the variant and is copied separately.
  GVariant* wire = g_variant_ref_sink(tavrin::engine::to_variant(message->GetArgumentList()));
  CefRefPtr<tavrin::engine::ProcessMessage> copy =
      new tavrin::engine::ProcessMessage(message->GetName(), tavrin::engine::list_from_variant(wire));
  // Set last, after the copy is filled; the receiving router thus gets a message it cannot change.
  copy->set_read_only();
  g_variant_unref(wire);
  return copy;
}

class Wire;

// One frame of the test; the same object plays the frame on both sides of its browser.
class WireFrame : public tavrin::test::StubFrame {
 public:
  // A browser has one frame here, so the browser's id serves as the frame's id too. The Wire owns
  // the browsers and they own their frames, which is why the way back is a plain pointer.
  WireFrame(Wire* wire, int browser_id) : wire_(wire), browser_id_(browser_id) {}
  bool IsFocused() override { return false; }
  int64 GetIdentifier() override { return browser_id_; }
  CefRefPtr<CefBrowser> GetBrowser() override;
  void SendProcessMessage(CefProcessId target, CefRefPtr<CefProcessMessage> message) override;

 private:
  Wire* wire_;
  int browser_id_;
  IMPLEMENT_REFCOUNTING(WireFrame);
};

class WireBrowser : public tavrin::test::StubBrowser {
 public:
  WireBrowser(Wire* wire, int id) : id_(id), frame_(new WireFrame(wire, id)) {}
  int GetIdentifier() override { return id_; }
  CefRefPtr<CefFrame> GetMainFrame() override { return frame_; }
  CefRefPtr<CefFrame> GetFocusedFrame() override { return frame_; }

 private:
  int id_;
  CefRefPtr<WireFrame> frame_;
  IMPLEMENT_REFCOUNTING(WireBrowser);
};

// The two routers and the browsers between them.
class Wire {
 public:
  // One configuration serves both routers, so the function names installed in a page fit the
  // messages the browser side expects.
  Wire() {
    CefMessageRouterConfig config;
    config.js_query_function = "zephQuery";
    config.js_cancel_function = "zephCancelQuery";
    browser_side = tavrin::renderer::MessageRouterBrowserSide::Make(config);
    renderer_side = tavrin::renderer::MessageRouterRendererSide::Make(config);
  }
  // Creates a browser on first use and returns the same object afterwards, so pages made with the
  // same id share a browser and a frame.
  CefRefPtr<WireBrowser> browser(int id) {
    auto& b = browsers[id];
    if (!b) b = new WireBrowser(this, id);
    return b;
  }

  CefRefPtr<CefMessageRouterBrowserSide> browser_side;
  CefRefPtr<CefMessageRouterRendererSide> renderer_side;
  std::map<int, CefRefPtr<WireBrowser>> browsers;
  int unrouted = 0;  // messages that the receiving router did not take
};

CefRefPtr<CefBrowser> WireFrame::GetBrowser() { return wire_->browser(browser_id_); }

// Delivers at once, inside the caller's stack: a message for the browser goes to the browser side
// with the renderer as its source, and the other way round. This is why a handler has seen a query
// by the time Eval returns.
void WireFrame::SendProcessMessage(CefProcessId target, CefRefPtr<CefProcessMessage> message) {
  CefRefPtr<CefBrowser> browser = GetBrowser();
  bool taken = target == PID_BROWSER
                   ? wire_->browser_side->OnProcessMessageReceived(browser, this, PID_RENDERER, over_the_wire(message))
                   : wire_->renderer_side->OnProcessMessageReceived(browser, this, PID_BROWSER, over_the_wire(message));
  if (!taken) ++wire_->unrouted;
}

// Takes requests that begin with its prefix; answers "now:" requests at once, keeps the others.
class Handler : public CefMessageRouterBrowserSide::Handler {
 public:
  explicit Handler(std::string prefix) : prefix_(std::move(prefix)) {}
  bool OnQuery(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int64 id, const CefString& request, bool persistent,
               CefRefPtr<Callback> callback) override {
    const std::string text = request.ToString();
    // Noted before the prefix check, so a test can tell which handlers were asked and not just
    // which one accepted.
    seen.push_back(text);
    if (text.rfind(prefix_, 0) != 0) return false;
    // With the prefix "a", the request "a:now:1" is answered "a answered a:now:1"; "q:1" has no
    // ":now:" and is held.
    if (text.find(":now:") != std::string::npos)
      callback->Success(prefix_ + " answered " + text);
    else
      held[id] = callback;
    last_persistent = persistent;
    return true;
  }
  void OnQueryCanceled(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int64 id) override { canceled.push_back(id); }

  std::vector<std::string> seen;
  // Ordered by query id, so begin() is the earliest query held. A cancel does not remove the
  // entry.
  std::map<int64, CefRefPtr<Callback>> held;
  std::vector<int64> canceled;
  bool last_persistent = false;

 private:
  std::string prefix_;
};

// A page context of browser `browser_id` with the router's functions installed.
class Page {
 public:
  // The context is entered before the router installs its functions, since creating values needs a
  // current context. The script then adds ask(), which writes each answer to a log that the test
  // can read as text.
  Page(Wire& wire, int browser_id) : wire_(wire), browser_(wire.browser(browser_id)) {
    jsc_ = jsc_context_new();
    context_ = V8ContextImpl::Wrap(jsc_, browser_.get(), browser_->GetMainFrame());
    context_->Enter();
    wire_.renderer_side->OnContextCreated(browser_.get(), browser_->GetMainFrame(), context_.get());
    Eval("var log = [];"
         "function ask(request, persistent) { return zephQuery({ request: request, persistent: !!persistent,"
         "  onSuccess: function (t) { log.push('ok ' + t); },"
         "  onFailure: function (c, m) { log.push('fail ' + c + ' ' + m); } }); }");
  }
  // Undoes the constructor in reverse: the router lets go while the context is still entered, and
  // the wrapper goes before the JavaScriptCore context. Pages declared in one test are destroyed
  // last first, so their Enter and Exit calls nest. A page must be declared after its Wire.
  ~Page() {
    Release();
    context_->Exit();
    context_ = nullptr;
    g_object_unref(jsc_);
  }
  void Release() {
    // A test may release the context early; the destructor must not report it a second time.
    if (released_) return;
    released_ = true;
    wire_.renderer_side->OnContextReleased(browser_.get(), browser_->GetMainFrame(), context_.get());
  }
  std::string Eval(const std::string& code) {
    CefRefPtr<CefV8Value> result;
    CefRefPtr<CefV8Exception> exception;
    // Exceptions come back as text with a fixed start, so tests can compare them like ordinary
    // results. Values other than strings, integers and booleans give an empty text.
    if (!context_->Eval(code, "page.js", 1, result, exception)) return "exception: " + exception->GetMessage().ToString();
    return result && result->IsString() ? result->GetStringValue().ToString()
           : result && result->IsInt() ? std::to_string(result->GetIntValue())
           : result && result->IsBool() ? (result->GetBoolValue() ? "true" : "false")
                                        : "";
  }
  std::string Log() { return Eval("log.join('|')"); }
  CefRefPtr<CefV8Context> context() { return context_.get(); }

 private:
  Wire& wire_;
  CefRefPtr<WireBrowser> browser_;
  JSCContext* jsc_;
  CefRefPtr<V8ContextImpl> context_;
  bool released_ = false;
};

// Answers are sent from the UI thread's main context (no loop runs it here); run it until it is idle.
void run_main_context() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// The handler added second is put in front, so it is asked first. It refuses "a:now:1", which then
// goes to the other handler; it answers "b:now:2" itself; both refuse "c:3", which fails with -1.
TEST(RouterTest, HandlersAreAskedInOrderAndUnansweredQueriesFail) {
  Wire wire;
  Handler last("a"), first("b");
  ASSERT_TRUE(wire.browser_side->AddHandler(&last, false));
  ASSERT_TRUE(wire.browser_side->AddHandler(&first, true));
  // Adding a handler again is refused, even for another position.
  EXPECT_FALSE(wire.browser_side->AddHandler(&first, false));
  Page page(wire, 1);

  // The query's id is returned at once, whatever happens to the query later.
  EXPECT_EQ(page.Eval("typeof ask('a:now:1')"), "number");
  page.Eval("ask('b:now:2'); ask('c:3');");
  run_main_context();
  EXPECT_EQ(first.seen, (std::vector<std::string>{"a:now:1", "b:now:2", "c:3"}));
  EXPECT_EQ(last.seen, (std::vector<std::string>{"a:now:1", "c:3"}));
  EXPECT_EQ(page.Log(), "ok a answered a:now:1|ok b answered b:now:2|fail -1 The query has been canceled");
  EXPECT_EQ(wire.browser_side->GetPendingCount(nullptr, nullptr), 0);
  EXPECT_EQ(wire.unrouted, 0);
}

TEST(RouterTest, OnlyTheFirstAnswerCountsFromAnyThread) {
  Wire wire;
  Handler handler("q");
  wire.browser_side->AddHandler(&handler, false);
  Page page(wire, 1);
  page.Eval("ask('q:1')");
  ASSERT_EQ(handler.held.size(), 1u);
  CefRefPtr<CefMessageRouterBrowserSide::Callback> callback = handler.held.begin()->second;
  // The worker makes three calls in a fixed order, and joining it before the checks leaves no
  // doubt about which was first.
  std::thread worker([callback] {
    callback->Failure(6, "first");
    callback->Success("second");
    callback->Failure(5, "third");
  });
  worker.join();
  EXPECT_EQ(page.Log(), "");  // sent from the UI thread's main context
  run_main_context();
  // Just the first failure, code 6, gets through; the later success and failure have no effect.
  EXPECT_EQ(page.Log(), "fail 6 first");
  EXPECT_EQ(wire.browser_side->GetPendingCount(nullptr, nullptr), 0);
}

TEST(RouterTest, PersistentQueryTakesAnswersUntilItFails) {
  Wire wire;
  Handler handler("p");
  wire.browser_side->AddHandler(&handler, false);
  Page page(wire, 1);
  page.Eval("ask('p:1', true)");
  ASSERT_TRUE(handler.last_persistent);
  auto callback = handler.held.begin()->second;
  callback->Success("one");
  callback->Success("two");
  run_main_context();
  // Two answers have been delivered and the page still counts the query as pending; for a query
  // that is not persistent the first would have ended it.
  EXPECT_EQ(wire.renderer_side->GetPendingCount(nullptr, nullptr), 1);
  callback->Failure(3, "done");
  // The failure ended the query, so this answer must not show up in the log.
  callback->Success("after the end");
  run_main_context();
  EXPECT_EQ(page.Log(), "ok one|ok two|fail 3 done");
  EXPECT_EQ(wire.renderer_side->GetPendingCount(nullptr, nullptr), 0);
}

TEST(RouterTest, CancelsReachTheHandlerOfTheRightQueries) {
  Wire wire;
  Handler handler("h");
  wire.browser_side->AddHandler(&handler, false);
  // The first two pages share browser 1 and therefore also its frame, so their contexts are all
  // that tells their queries apart. The third page belongs to browser 2.
  Page one(wire, 1), other(wire, 1), elsewhere(wire, 2);

  // The page cancels one query: only that query's handler hears of it; a second cancel is refused.
  const std::string id = one.Eval("ask('h:1')");
  one.Eval("ask('h:2')");
  EXPECT_EQ(one.Eval("zephCancelQuery(" + id + ")"), "true");
  EXPECT_EQ(one.Eval("zephCancelQuery(" + id + ")"), "false");
  // Delivery is direct, so the handler has already heard of the cancel; the refused second one
  // added nothing.
  ASSERT_EQ(handler.canceled.size(), 1u);
  const int64 first_query = handler.held.begin()->first;
  EXPECT_EQ(handler.canceled[0], first_query);
  handler.held[first_query]->Success("too late");
  run_main_context();
  EXPECT_EQ(one.Log(), "");

  // A released context cancels its own queries only.
  other.Eval("ask('h:3')");
  elsewhere.Eval("ask('h:4')");
  // Of the four queries h:1 is canceled, which leaves h:2, h:3 and h:4.
  EXPECT_EQ(wire.browser_side->GetPendingCount(nullptr, nullptr), 3);
  // Takes h:2 along: two canceled and two pending, while h:3 of the same browser stays.
  one.Release();
  EXPECT_EQ(handler.canceled.size(), 2u);
  EXPECT_EQ(wire.browser_side->GetPendingCount(nullptr, nullptr), 2);

  // Closing a browser (or losing its web process) cancels that browser's queries only.
  wire.browser_side->OnBeforeClose(wire.browser(1).get());
  EXPECT_EQ(handler.canceled.size(), 3u);
  // Closing browser 1 canceled h:3, so h:4 of browser 2 is what remains.
  EXPECT_EQ(wire.browser_side->GetPendingCount(wire.browser(2).get(), nullptr), 1);
  wire.browser_side->OnRenderProcessTerminated(wire.browser(2).get());
  EXPECT_EQ(handler.canceled.size(), 4u);
  EXPECT_EQ(wire.browser_side->GetPendingCount(nullptr, nullptr), 0);
}

TEST(RouterTest, MalformedPageCallsThrow) {
  Wire wire;
  Page page(wire, 1);
  for (const char* call : {"zephQuery()", "zephQuery('text')", "zephQuery({})", "zephQuery({ request: 5 })",
                           "zephQuery({ request: 'x', onSuccess: 'no function' })", "zephCancelQuery('x')"}) {
    // Compares just the start of the text, so the details after it are free to differ from call to
    // call.
    EXPECT_EQ(page.Eval(call).rfind("exception: Invalid arguments", 0), 0u) << call;
  }
  // The assignment neither throws nor takes effect, so a page script cannot replace the function
  // this way.
  EXPECT_EQ(page.Eval("zephQuery = null; typeof zephQuery"), "function");
}

}  // namespace
