#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestDoubles.h"
#include "browser/v8/AsyncCallbackHandler.h"
#include "browser/v8/AsyncCallbackTask.h"
#include "browser/v8/PoolReleaser.h"
#include "browser/v8/Router.h"

namespace {

using htest::FakeBrowser;
using htest::FakeFrame;
using htest::Latch;
using htest::RecordingCallback;
using zeph::browser::v8::AsyncCallbackHandler;
using zeph::browser::v8::AsyncCallbackTask;
using zeph::browser::v8::PoolReleaser;
using zeph::browser::v8::Router;
using zeph::browser::v8::RouterCallback;

const std::string no_thread = "Cannot execute Remote callback. No thread can be assigned";

// A route that answers Success with "<name>|<payload>". With `hold`, it first tells `entered` and
// waits for `release`; `returned` opens as its last step.
class StandInRoute : public RouterCallback {
public:
    explicit StandInRoute(std::string name, int result = 2, bool hold = false)
        : name(std::move(name)), result(result), hold(hold) {}

    int callback(const std::string& payload, CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                 CefRefPtr<CefMessageRouterBrowserSide::Callback> callback) override {
        // Counted before the hold, so a test that has waited for entered can already rely on the
        // new count.
        ++runs;
        if (hold) {
            entered.open();
            release.wait();
        }
        // The answer goes out after the release, so a held route has answered nothing yet.
        callback->Success(CefString(name + "|" + payload));
        // Opens after the answer. While returned is closed, the route is known to be still inside
        // this call.
        returned.open();
        return result;
    }

    std::string name;
    int result;
    bool hold;
    // Atomic because the worker thread counts while the test thread reads.
    std::atomic<int> runs{0};
    Latch entered;
    Latch release;
    Latch returned;
};

// Waits (bounded) until the handler's last task has finished.
bool wait_idle(const AsyncCallbackHandler& handler) {
    // 6000 rounds of 10 ms bound the wait at about 60 seconds, so a stuck task fails a test
    // instead of hanging it.
    for (int i = 0; i < 6000; ++i) {
        if (handler.idle())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A handler with three routes. Each route puts its own name in front of its answer, so the answer
// shows which one ran.
struct Bridge {
    Bridge() {
        auto router = handler.get_router();
        for (const char* name : {"remote_callback", "proxy_callback", "a/b_1"}) {
            auto route = std::make_shared<StandInRoute>(name);
            // The order matters: a later test picks proxy_callback as routes[1].
            routes.push_back(route);
            router->add(name, route);
        }
    }

    // A query from `url`; the first answer, or nothing when OnQuery did not take it.
    bool query(const std::string& text, htest::Answer& answer, const std::string& url = "client:///p.html") {
        CefRefPtr<RecordingCallback> callback = new RecordingCallback();
        // A true return means that the handler took the query, not that it succeeded; refusals
        // also arrive through the callback.
        const bool taken = handler.OnQuery(new FakeBrowser(), new FakeFrame(url), 1, CefString(text), false, callback);
        if (taken) {
            EXPECT_TRUE(callback->wait_for(1));
            answer = callback->first();
            // The answer is sent from inside the route, before the task ends. Without this wait a
            // following query could find the thread busy and get code 6.
            EXPECT_TRUE(wait_idle(handler));
        }
        return taken;
    }

    AsyncCallbackHandler handler;
    std::vector<std::shared_ptr<StandInRoute>> routes;
};

TEST(HostBridge, RequestTextsFindTheirRouteAndPayload) {
    struct Case {
        std::string text;
        bool taken; // false: the page gets -1 from the engine's router
        std::string answer;
    };
    // Holds a four-byte and a two-byte UTF-8 character, which must come back byte for byte after
    // the passage through CefString.
    const std::string astral = "{\"argument\":\"\xf0\x9f\x98\x80 \xc3\xa9\"}";
    // The text is split at the first colon, so "proxy_callback:second:third" yields the payload
    // "second:third", and an empty payload is fine. The name must match exactly: a leading blank,
    // another letter case or a missing colon leaves the query untaken.
    const Case cases[] = {
        {"remote_callback:{\"function_name\":\"f\",\"argument\":\"a\"}", true,
         "remote_callback|{\"function_name\":\"f\",\"argument\":\"a\"}"},
        {"remote_callback:", true, "remote_callback|"},
        {"proxy_callback:second:third", true, "proxy_callback|second:third"},
        {"a/b_1:x", true, "a/b_1|x"},
        {"remote_callback:" + astral, true, "remote_callback|" + astral},
        {":remote_callback", false, ""},
        {"remote_callback", false, ""},
        {" remote_callback:x", false, ""},
        {"remote-callback:x", false, ""},
        {"Remote_callback:x", false, ""},
        {"REMOTE_CALLBACK:x", false, ""},
        {"unknown_route/9:x", false, ""},
        {"", false, ""},
        {"r\xc3\xa9mote:x", false, ""},
        {std::string(1 << 20, 'r'), false, ""},
        {std::string(1 << 20, 'r') + ":x", false, ""},
    };
    for (const auto& c : cases) {
        // Cut to 60 characters so that the megabyte-long cases do not flood the output of a
        // failure.
        SCOPED_TRACE(c.text.substr(0, 60));
        Bridge bridge;
        htest::Answer answer;
        ASSERT_EQ(bridge.query(c.text, answer), c.taken);
        if (c.taken) {
            EXPECT_TRUE(answer.success);
            EXPECT_EQ(answer.utf8(), c.answer);
        }
    }
}

TEST(HostBridge, LongPayloadArrivesWhole) {
    Bridge bridge;
    // 1 << 20 is 1048576 characters.
    const std::string payload(1 << 20, 'p');
    htest::Answer answer;
    ASSERT_TRUE(bridge.query("remote_callback:" + payload, answer));
    EXPECT_EQ(answer.utf8(), "remote_callback|" + payload);
}

TEST(HostBridge, UnpairedSurrogateInTheRequestDoesNotCrash) {
    Bridge bridge;
    CefRefPtr<RecordingCallback> callback = new RecordingCallback();
    // 0xd800 is the first half of a surrogate pair and x cannot complete it, so this is not valid
    // UTF-16. Both outcomes are accepted: the query is not taken, or it is taken and answered with
    // success.
    const std::u16string text = u"remote_callback:\xd800x";
    if (bridge.handler.OnQuery(new FakeBrowser(), new FakeFrame(), 1, CefString(text), false, callback)) {
        EXPECT_TRUE(callback->wait_for(1));
        EXPECT_TRUE(callback->first().success);
    }
}

TEST(HostBridge, SecondQueryWhileARouteRunsFailsWithCode6AndTheNextOneRuns) {
    AsyncCallbackHandler handler;
    auto route = std::make_shared<StandInRoute>("remote_callback", 2, true);
    handler.get_router()->add("remote_callback", route);

    CefRefPtr<RecordingCallback> first = new RecordingCallback();
    ASSERT_TRUE(handler.OnQuery(new FakeBrowser(), new FakeFrame(), 1, "remote_callback:one", false, first));
    // Without this wait the second query could arrive before the route has begun, and the busy
    // case would not be certain.
    ASSERT_TRUE(route->entered.wait());

    CefRefPtr<RecordingCallback> second = new RecordingCallback();
    ASSERT_TRUE(handler.OnQuery(new FakeBrowser(), new FakeFrame(), 2, "remote_callback:two", false, second));
    // Checked without waiting: the refusal must have been delivered by the time OnQuery returns.
    ASSERT_GE(second->count(), 1u);
    EXPECT_FALSE(second->first().success);
    EXPECT_EQ(second->first().code, 6);
    EXPECT_EQ(second->first().utf8(), no_thread);
    // The refused query must not have reached the route.
    EXPECT_EQ(route->runs.load(), 1);

    route->release.open();
    ASSERT_TRUE(first->wait_for(1));
    EXPECT_EQ(first->first().utf8(), "remote_callback|one");
    // The first answer alone does not free the thread; the task has to finish before the third
    // query is sent.
    ASSERT_TRUE(wait_idle(handler));

    CefRefPtr<RecordingCallback> third = new RecordingCallback();
    // Runs the same holding route again. It passes straight through because its release latch was
    // opened above.
    ASSERT_TRUE(handler.OnQuery(new FakeBrowser(), new FakeFrame(), 3, "remote_callback:three", false, third));
    ASSERT_TRUE(third->wait_for(1));
    EXPECT_TRUE(third->first().success);
    EXPECT_EQ(third->first().utf8(), "remote_callback|three");
    EXPECT_EQ(route->runs.load(), 2);
}

TEST(HostBridge, WaitForThePreviousTaskEndsAtTheLimitOrWhenFinished) {
    // Start and stop do nothing, so the state changes solely by the assignments below.
    struct Idle : lib::thread::Task {
        void start() override {}
        void stop() override {}
    };
    Idle running;
    running.state = lib::thread::RUNNING;
    // Nothing will ever finish this task, so the wait has to give up by its own limit and return
    // false.
    EXPECT_FALSE(AsyncCallbackHandler::wait_finished(running));
    Idle finished;
    finished.state = lib::thread::FINISHED;
    EXPECT_TRUE(AsyncCallbackHandler::wait_finished(finished));
}

TEST(HostBridge, CancelWhileARouteWaitsReturnsAtOnceAndTheNextQueryGetsAFreshThread) {
    AsyncCallbackHandler handler;
    auto held = std::make_shared<StandInRoute>("remote_callback", 2, true);
    auto quick = std::make_shared<StandInRoute>("a/b_1");
    handler.get_router()->add("remote_callback", held);
    handler.get_router()->add("a/b_1", quick);

    CefRefPtr<RecordingCallback> first = new RecordingCallback();
    ASSERT_TRUE(handler.OnQuery(new FakeBrowser(), new FakeFrame(), 1, "remote_callback:one", false, first));
    ASSERT_TRUE(held->entered.wait());

    // Cancels from another thread, so that a cancel that blocks shows up as a timeout here and not
    // as a hanging test.
    auto cancel = std::async(std::launch::async, [&] { handler.OnQueryCanceled(new FakeBrowser(), new FakeFrame(), 1); });
    const bool returned = cancel.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "the cancel waited for the running route";
    EXPECT_FALSE(held->returned.opened());
    if (!returned) {
        // The route must be released before waiting for the cancel. Otherwise this wait, or the
        // destructor of the future, would block for good.
        held->release.open();
        cancel.wait();
        return;
    }
    // A route that had begun keeps its query: no code 5 for it.
    EXPECT_EQ(first->count(), 0u);

    CefRefPtr<RecordingCallback> next = new RecordingCallback();
    ASSERT_TRUE(handler.OnQuery(new FakeBrowser(), new FakeFrame(), 2, "a/b_1:next", false, next));
    ASSERT_TRUE(next->wait_for(1));
    EXPECT_TRUE(next->first().success);
    EXPECT_EQ(next->first().utf8(), "a/b_1|next");
    // All of that happened while the canceled route still waited.
    EXPECT_FALSE(held->returned.opened());

    // The canceled query still gets its regular answer once its route is let go.
    held->release.open();
    ASSERT_TRUE(first->wait_for(1));
    EXPECT_EQ(first->first().utf8(), "remote_callback|one");
    // The releaser is a shared instance, so its remaining work is waited for here and does not run
    // on into the next test.
    EXPECT_TRUE(PoolReleaser::instance().wait_idle(std::chrono::seconds(60)));
}

TEST(HostBridge, DestroyingTheHandlerWhileARouteWaitsReturnsAtOnce) {
    auto held = std::make_shared<StandInRoute>("remote_callback", 2, true);
    CefRefPtr<RecordingCallback> first = new RecordingCallback();
    // Held by pointer so that the destructor can be started from another thread while the route is
    // still waiting.
    auto handler = std::make_unique<AsyncCallbackHandler>();
    handler->get_router()->add("remote_callback", held);
    ASSERT_TRUE(handler->OnQuery(new FakeBrowser(), new FakeFrame(), 1, "remote_callback:one", false, first));
    ASSERT_TRUE(held->entered.wait());

    auto destroy = std::async(std::launch::async, [&] { handler.reset(); });
    const bool returned = destroy.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "the destructor waited for the running route";
    EXPECT_FALSE(held->returned.opened());
    // A new bridge meanwhile makes its worker and runs its route.
    {
        Bridge other;
        htest::Answer answer;
        ASSERT_TRUE(other.query("a/b_1:meanwhile", answer));
        EXPECT_EQ(answer.utf8(), "a/b_1|meanwhile");
    }
    EXPECT_FALSE(held->returned.opened());
    held->release.open();
    // The other thread works on the local handler pointer by reference, so it has to be done
    // before this function returns. Coming after the release, the wait also ends if the destructor
    // did block.
    destroy.wait();
    // The answer arrives although the handler may be long gone, so the running task cannot depend
    // on the handler to deliver it.
    ASSERT_TRUE(first->wait_for(1));
    EXPECT_TRUE(first->first().success);
    EXPECT_TRUE(PoolReleaser::instance().wait_idle(std::chrono::seconds(60)));
}

TEST(HostBridge, CancelOnAnIdleHandlerLeavesItUsable) {
    Bridge bridge;
    bridge.handler.OnQueryCanceled(new FakeBrowser(), new FakeFrame(), 7);
    htest::Answer answer;
    ASSERT_TRUE(bridge.query("a/b_1:after", answer));
    EXPECT_EQ(answer.utf8(), "a/b_1|after");
    // Two cancels in a row with nothing running must not use up or block the thread for the next
    // query.
    bridge.handler.OnQueryCanceled(new FakeBrowser(), new FakeFrame(), 8);
    bridge.handler.OnQueryCanceled(new FakeBrowser(), new FakeFrame(), 9);
    ASSERT_TRUE(bridge.query("a/b_1:again", answer));
    EXPECT_EQ(answer.utf8(), "a/b_1|again");
}

TEST(HostBridge, TaskThatNeverRanAnswersCode5Once) {
    auto route = std::make_shared<StandInRoute>("remote_callback");
    auto router = std::make_shared<Router>();
    {
        CefRefPtr<RecordingCallback> callback = new RecordingCallback();
        {
            // The inner block destroys the task before the count is read, so an extra answer from
            // the destructor would be noticed. Stopping first answers code 5, and the later start
            // must then neither run the route nor answer again.
            AsyncCallbackTask task(router, route, std::string("p"), new FakeBrowser(), new FakeFrame(), callback);
            task.stop();
            task.start();
        }
        ASSERT_EQ(callback->count(), 1u);
        EXPECT_EQ(callback->first().code, 5);
        EXPECT_EQ(callback->first().utf8(), "Too many callbacks. Async stopped");
    }
    {
        // Neither started nor stopped: the destructor itself gives the answer, with a shorter text
        // than stop() uses.
        CefRefPtr<RecordingCallback> callback = new RecordingCallback();
        { AsyncCallbackTask task(router, route, std::string("p"), new FakeBrowser(), new FakeFrame(), callback); }
        ASSERT_EQ(callback->count(), 1u);
        EXPECT_EQ(callback->first().code, 5);
        EXPECT_EQ(callback->first().utf8(), "Async stopped");
    }
    {
        CefRefPtr<RecordingCallback> callback = new RecordingCallback();
        {
            AsyncCallbackTask task(router, route, std::string("p"), new FakeBrowser(), new FakeFrame(), callback);
            // Once the route has answered, stop() and the destructor must add nothing.
            task.start();
            task.stop();
        }
        ASSERT_EQ(callback->count(), 1u);
        EXPECT_TRUE(callback->first().success);
    }
    // Of the three tasks, just the last one reached the route.
    EXPECT_EQ(route->runs.load(), 1);
}

TEST(HostBridge, RouteResultOneIsLoggedAndChangesNothing) {
    AsyncCallbackHandler handler;
    auto route = std::make_shared<StandInRoute>("remote_callback", 1);
    handler.get_router()->add("remote_callback", route);
    // Capturing begins before the query because the line is printed while the query is being
    // handled.
    testing::internal::CaptureStdout();
    CefRefPtr<RecordingCallback> callback = new RecordingCallback();
    ASSERT_TRUE(handler.OnQuery(new FakeBrowser(), new FakeFrame(), 1, "remote_callback:x", false, callback));
    ASSERT_TRUE(callback->wait_for(1));
    // The result is known after the route returns, which is later than its answer. Reading the
    // output right after the answer could miss the line.
    ASSERT_TRUE(wait_idle(handler));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("start: Cannot delete message from router. This option is temporarily disabled"),
              std::string::npos);
    EXPECT_EQ(handler.get_router()->get("remote_callback"), route);
}

TEST(HostBridge, RouterKeepsTheFirstRouteOfAName) {
    Router router;
    auto one = std::make_shared<StandInRoute>("one");
    auto two = std::make_shared<StandInRoute>("two");
    router.add("r", one);
    // The second add under a taken name is ignored, not an error; both lookups keep returning the
    // first route.
    router.add("r", two);
    EXPECT_EQ(router.get("r"), one);
    EXPECT_EQ(router.find("r"), one);
    EXPECT_EQ(router.get("R"), nullptr);
    // A copy shares the table and the mutex with its source, so removing "r" through the copy
    // removes it from the original too.
    Router copy = router;
    copy.remove("r");
    EXPECT_EQ(router.get("r"), nullptr);
    EXPECT_EQ(&copy.mutex(), &router.mutex());
}

TEST(HostBridge, ProxyRouteAnswersOnlyTheProgramsOwnPages) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"client:///resources/pages/proxy.html", true},
        {"CLIENT:///resources/pages/proxy.html", true},
        {"https://remote.example/client:///", false},
        {"http://client/", false},
        {"clientx:///resources/pages/proxy.html", false},
        {"file:///resources/pages/proxy.html", false},
        {"about:blank", false},
        {"", false},
        {"client", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        Bridge bridge;
        htest::Answer answer;
        // A refused sender still counts as taken: the page receives the refusal code and text
        // instead of the engine's default.
        ASSERT_TRUE(bridge.query("proxy_callback:{\"type\":\"info\"}", answer, c.url));
        if (c.allowed) {
            EXPECT_TRUE(answer.success);
            EXPECT_EQ(answer.utf8(), "proxy_callback|{\"type\":\"info\"}");
        } else {
            EXPECT_FALSE(answer.success);
            EXPECT_EQ(answer.code, AsyncCallbackHandler::refused_sender_code);
            EXPECT_EQ(answer.utf8(), AsyncCallbackHandler::refused_sender_text);
        }
        // Index 1 is proxy_callback. A refusal has to come before the route runs, so its count
        // stays 0.
        EXPECT_EQ(bridge.routes[1]->runs.load(), c.allowed ? 1 : 0);
    }
    // Without a frame nothing is known of the sender: refused.
    Bridge bridge;
    CefRefPtr<RecordingCallback> callback = new RecordingCallback();
    ASSERT_TRUE(bridge.handler.OnQuery(new FakeBrowser(), nullptr, 1, "proxy_callback:x", false, callback));
    // Read without a wait, since the refusal is given within OnQuery itself.
    EXPECT_EQ(callback->first().code, AsyncCallbackHandler::refused_sender_code);
    // Other routes take queries from any page.
    htest::Answer answer;
    ASSERT_TRUE(bridge.query("remote_callback:y", answer, "https://remote.example/"));
    EXPECT_TRUE(answer.success);
}

} // namespace
