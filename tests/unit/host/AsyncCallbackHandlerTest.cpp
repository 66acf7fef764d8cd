#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PollUntil.h"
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

// A UI loop on virtual time, run by the test's thread (which plays the UI thread): scheduled work
// runs only when the test runs the loop, and running it moves the clock to the work's time. Each
// run is paced by a real pause as long as the work's delay, so that the bridge's worker gets the
// moments a real loop would leave it.
class FakeUiLoop {
public:
    AsyncCallbackHandler::UiTimer timer() {
        return [this](std::function<void()> work, std::chrono::milliseconds delay) {
            queue.emplace(now + delay, std::move(work));
            return true;
        };
    }
    AsyncCallbackHandler::Clock clock() {
        return [this] { return now; };
    }
    // Runs the earliest work; false when nothing is scheduled.
    bool run_one() {
        if (queue.empty())
            return false;
        const auto first = queue.begin();
        if (first->first > now)
            std::this_thread::sleep_for(first->first - now);
        now = std::max(now, first->first);
        std::function<void()> work = std::move(first->second);
        queue.erase(first);
        ++ticks;
        work();
        return true;
    }
    // Runs work until `done` holds; false when nothing is left to run first (an answer may still
    // come from the worker).
    bool run_until(const std::function<bool()>& done) {
        for (;;) {
            if (done())
                return true;
            if (!run_one())
                return false;
        }
    }

    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> queue;
    std::chrono::steady_clock::time_point now{};
    int ticks = 0;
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

struct Bridge {
    Bridge() : handler(loop.timer(), loop.clock()) {
        auto router = handler.get_router();
        for (const char* name : {"remote_callback", "proxy_callback", "a/b_1"}) {
            auto route = std::make_shared<StandInRoute>(name);
            routes.push_back(route);
            router->add(name, route);
        }
    }

    // A query from `url`; the first answer, or nothing when OnQuery did not take it.
    bool query(const std::string& text, htest::Answer& answer, const std::string& url = "client:///p.html") {
        CefRefPtr<RecordingCallback> callback = new RecordingCallback();
        const bool taken = handler.OnQuery(new FakeBrowser(), new FakeFrame(url), 1, CefString(text), false, callback);
        if (taken) {
            loop.run_until([&] { return handler.idle(); });
            EXPECT_TRUE(callback->wait_for(1));
            answer = callback->first();
            EXPECT_TRUE(wait_idle(handler));
        }
        return taken;
    }

    FakeUiLoop loop;
    AsyncCallbackHandler handler;
    std::vector<std::shared_ptr<StandInRoute>> routes;
};

// A bridge on a fake UI loop whose "remote_callback" route holds each query until released.
struct HeldBridge {
    explicit HeldBridge(AsyncCallbackHandler::UiTimer timer = nullptr)
        : handler(timer ? std::move(timer) : loop.timer(), loop.clock()) {
        handler.get_router()->add("remote_callback", route);
    }
    // Sends the first query and waits until its route runs.
    bool start() {
        return handler.OnQuery(new FakeBrowser(), new FakeFrame(), 1, "remote_callback:one", false, first) &&
               route->entered.wait();
    }

    FakeUiLoop loop;
    AsyncCallbackHandler handler;
    std::shared_ptr<StandInRoute> route = std::make_shared<StandInRoute>("remote_callback", 2, true);
    CefRefPtr<RecordingCallback> first = new RecordingCallback();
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

TEST(HostBridge, QueriesWhileARouteRunsWaitOnTheUiLoopAndFailWithCode6AfterTheirTime) {
    HeldBridge bridge;
    ASSERT_TRUE(bridge.start());
    auto& loop = bridge.loop;
    auto& handler = bridge.handler;
    auto& route = bridge.route;
    auto& first = bridge.first;

    // A storm: every query returns at once, unanswered; the UI thread never waits for the route.
    constexpr int storm = 400;
    std::vector<CefRefPtr<RecordingCallback>> later;
    for (int i = 0; i < storm; ++i) {
        later.push_back(new RecordingCallback());
        ASSERT_TRUE(handler.OnQuery(new FakeBrowser(), new FakeFrame(), 2 + i, "remote_callback:two", false,
                                    later.back()));
        ASSERT_EQ(later.back()->count(), 0u) << "query " << i << " was answered inside OnQuery";
    }
    // All of them are served by one timer at a time, ticking every 5 ms of the loop's clock.
    const auto since = loop.now;
    ASSERT_TRUE(loop.run_until([&] { return handler.idle() || later.back()->count() > 0; }));
    for (auto& callback : later) {
        // The task released unrun adds its "Async stopped", which the engine's router drops.
        ASSERT_GE(callback->count(), 1u);
        EXPECT_FALSE(callback->first().success);
        EXPECT_EQ(callback->first().code, 6);
        EXPECT_EQ(callback->first().utf8(), no_thread);
    }
    EXPECT_GE(loop.now - since, std::chrono::milliseconds(51));
    EXPECT_LE(loop.ticks, 12);
    EXPECT_EQ(route->runs.load(), 1);

    // A query that comes while the route runs and finds it finished within its time runs next.
    CefRefPtr<RecordingCallback> second = new RecordingCallback();
    ASSERT_TRUE(handler.OnQuery(new FakeBrowser(), new FakeFrame(), 900, "remote_callback:next", false, second));
    EXPECT_EQ(second->count(), 0u);
    route->hold = false;
    route->release.open();
    ASSERT_TRUE(first->wait_for(1));
    EXPECT_EQ(first->first().utf8(), "remote_callback|one");
    // The route's last step is done: the worker marks the task finished right after.
    ASSERT_TRUE(route->returned.wait());
    // The loop runs until the query has gone to the worker, which answers it.
    loop.run_until([&] { return second->count() > 0; });
    ASSERT_TRUE(second->wait_for(1));
    EXPECT_TRUE(second->first().success);
    EXPECT_EQ(second->first().utf8(), "remote_callback|next");
    EXPECT_EQ(route->runs.load(), 2);

    // A query after that runs normally.
    CefRefPtr<RecordingCallback> third = new RecordingCallback();
    ASSERT_TRUE(wait_idle(handler));
    ASSERT_TRUE(handler.OnQuery(new FakeBrowser(), new FakeFrame(), 901, "remote_callback:three", false, third));
    loop.run_until([&] { return third->count() > 0; });
    ASSERT_TRUE(third->wait_for(1));
    EXPECT_EQ(third->first().utf8(), "remote_callback|three");
}

TEST(HostBridge, WaitingQueryThatIsCanceledIsDroppedAndTheRunningRouteKeepsItsQuery) {
    HeldBridge bridge;
    ASSERT_TRUE(bridge.start());
    CefRefPtr<RecordingCallback> second = new RecordingCallback();
    ASSERT_TRUE(bridge.handler.OnQuery(new FakeBrowser(), new FakeFrame(), 2, "remote_callback:two", false, second));
    bridge.handler.OnQueryCanceled(new FakeBrowser(), new FakeFrame(), 2);
    // Released unrun: its late answer is the one the engine's router drops.
    ASSERT_EQ(second->count(), 1u);
    EXPECT_EQ(second->first().code, 5);
    EXPECT_FALSE(bridge.handler.idle());
    bridge.route->release.open();
    ASSERT_TRUE(bridge.first->wait_for(1));
    EXPECT_EQ(bridge.first->first().utf8(), "remote_callback|one");
    EXPECT_EQ(bridge.route->runs.load(), 1);
}

TEST(HostBridge, AQueryThatCannotHaveATimerFailsAtOnce) {
    HeldBridge bridge([](std::function<void()>, std::chrono::milliseconds) { return false; });
    ASSERT_TRUE(bridge.start());
    CefRefPtr<RecordingCallback> second = new RecordingCallback();
    ASSERT_TRUE(bridge.handler.OnQuery(new FakeBrowser(), new FakeFrame(), 2, "remote_callback:two", false, second));
    ASSERT_GE(second->count(), 1u);
    EXPECT_EQ(second->first().code, 6);
    EXPECT_EQ(second->first().utf8(), no_thread);
    bridge.route->release.open();
    ASSERT_TRUE(bridge.first->wait_for(1));
}

TEST(HostBridge, CancelWhileARouteWaitsReturnsAtOnceAndTheNextQueryGetsAFreshThread) {
    FakeUiLoop loop;
    AsyncCallbackHandler handler(loop.timer(), loop.clock());
    auto held = std::make_shared<StandInRoute>("remote_callback", 2, true);
    auto quick = std::make_shared<StandInRoute>("a/b_1");
    handler.get_router()->add("remote_callback", held);
    handler.get_router()->add("a/b_1", quick);

    CefRefPtr<RecordingCallback> first = new RecordingCallback();
    ASSERT_TRUE(handler.OnQuery(new FakeBrowser(), new FakeFrame(), 1, "remote_callback:one", false, first));
    ASSERT_TRUE(held->entered.wait());

    auto cancel = std::async(std::launch::async, [&] { handler.OnQueryCanceled(new FakeBrowser(), new FakeFrame(), 1); });
    const bool returned = cancel.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "the cancel waited for the running route";
    EXPECT_FALSE(held->returned.opened());
    if (!returned) {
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

    held->release.open();
    ASSERT_TRUE(first->wait_for(1));
    EXPECT_EQ(first->first().utf8(), "remote_callback|one");
    EXPECT_TRUE(PoolReleaser::instance().wait_idle(std::chrono::seconds(60)));
}

TEST(HostBridge, DestroyingTheHandlerWhileARouteWaitsReturnsAtOnce) {
    auto held = std::make_shared<StandInRoute>("remote_callback", 2, true);
    CefRefPtr<RecordingCallback> first = new RecordingCallback();
    FakeUiLoop loop;
    auto handler = std::make_unique<AsyncCallbackHandler>(loop.timer(), loop.clock());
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
    destroy.wait();
    ASSERT_TRUE(first->wait_for(1));
    EXPECT_TRUE(first->first().success);
    EXPECT_TRUE(PoolReleaser::instance().wait_idle(std::chrono::seconds(60)));
}

TEST(HostBridge, CancelRoundsWhileARouteWaitsLeaveAtMostAFewWorkersBehind) {
    ASSERT_TRUE(PoolReleaser::instance().wait_idle(std::chrono::seconds(60)));
    const int before = htest::thread_count();
    FakeUiLoop loop;
    AsyncCallbackHandler handler(loop.timer(), loop.clock());
    auto held = std::make_shared<StandInRoute>("remote_callback", 2, true);
    handler.get_router()->add("remote_callback", held);

    constexpr int rounds = 40;
    constexpr int left_behind = AsyncCallbackHandler::max_detached_workers;
    std::vector<CefRefPtr<RecordingCallback>> callbacks;
    for (int i = 0; i < rounds; ++i) {
        SCOPED_TRACE(i);
        callbacks.push_back(new RecordingCallback());
        ASSERT_TRUE(handler.OnQuery(new FakeBrowser(), new FakeFrame(), i, "remote_callback:r", false,
                                    callbacks.back()));
        if (i <= left_behind) {
            // Each canceled route is left to wait on its own worker; the next query gets a fresh one.
            ASSERT_TRUE(tavrin::test::poll_until([&] { return held->runs.load() == i + 1; }, std::chrono::seconds(60)));
        } else {
            // No more workers may be left behind: the last route keeps the bridge's worker, and the
            // query fails after its time, as any query does that finds a route running.
            ASSERT_TRUE(loop.run_until([&] { return callbacks.back()->count() > 0; }));
            EXPECT_EQ(callbacks.back()->first().code, 6);
        }
        handler.OnQueryCanceled(new FakeBrowser(), new FakeFrame(), i);
        EXPECT_LE(htest::thread_count(), before + left_behind + 1);
    }
    EXPECT_EQ(held->runs.load(), left_behind + 1);

    held->release.open();
    ASSERT_TRUE(PoolReleaser::instance().wait_idle(std::chrono::seconds(60)));
    ASSERT_TRUE(wait_idle(handler));
    // With the routes returned, the bridge serves again.
    CefRefPtr<RecordingCallback> after = new RecordingCallback();
    ASSERT_TRUE(handler.OnQuery(new FakeBrowser(), new FakeFrame(), 99, "remote_callback:after", false, after));
    loop.run_until([&] { return after->count() > 0; });
    ASSERT_TRUE(after->wait_for(1));
    EXPECT_EQ(after->first().utf8(), "remote_callback|after");
}

TEST(HostBridge, AWorkerThreadThatCannotBeStartedFailsTheQuery) {
    // The child forks with no other thread of the bridge at work.
    ASSERT_TRUE(PoolReleaser::instance().wait_idle(std::chrono::seconds(60)));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // This child alone: an ordinary user's process that may start no further thread.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(10);
        const rlimit none{0, 0};
        if (setrlimit(RLIMIT_NPROC, &none) != 0)
            _exit(11);
        FakeUiLoop loop;
        AsyncCallbackHandler handler(loop.timer(), loop.clock());
        handler.get_router()->add("remote_callback", std::make_shared<StandInRoute>("remote_callback"));
        CefRefPtr<RecordingCallback> callback = new RecordingCallback();
        if (!handler.OnQuery(new FakeBrowser(), new FakeFrame(), 1, "remote_callback:x", false, callback))
            _exit(12);
        const htest::Answer answer = callback->first();
        _exit(answer.code == 6 && answer.utf8() == "Cannot execute Remote Callback" ? 0 : 13);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended through a signal: " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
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
    FakeUiLoop loop;
    AsyncCallbackHandler handler(loop.timer(), loop.clock());
    auto route = std::make_shared<StandInRoute>("remote_callback", 1);
    handler.get_router()->add("remote_callback", route);
    testing::internal::CaptureStdout();
    CefRefPtr<RecordingCallback> callback = new RecordingCallback();
    ASSERT_TRUE(handler.OnQuery(new FakeBrowser(), new FakeFrame(), 1, "remote_callback:x", false, callback));
    ASSERT_TRUE(callback->wait_for(1));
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
