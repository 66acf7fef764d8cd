#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "browser/v8/AsyncCallbackTask.h"
#include "browser/v8/Router.h"
#include "include/wrapper/cef_message_router.h"
#include "lib/thread/TaskAssigner.h"
#include "lib/thread/ThreadPool.h"

namespace zeph {
namespace browser {
namespace v8 {

/// The page query bridge: takes "<route>:<payload>" queries on the UI thread and runs the route on
/// one worker thread, so that the UI thread never waits for a route's work.
class AsyncCallbackHandler : public CefMessageRouterBrowserSide::Handler {
public:
    /// Answer code of a query refused by its route's sender rule.
    static constexpr int refused_sender_code = 3;
    /// Answer text of a query refused by its route's sender rule.
    static const char* const refused_sender_text;
    /// Answer code and text of a query that found no thread for its route (also given by a route
    /// that finds its link still taken by an earlier call).
    static constexpr int no_thread_code = 6;
    static const char* const no_thread_text;
    /// How long a query waits for the previous route to finish, and the pause between checks.
    static constexpr long long wait_limit_ns = 51000000;
    static constexpr long long wait_pause_ns = 5000000;
    /// How many workers whose canceled route still runs may be left to end on their own. A cancel
    /// beyond that leaves the running route on the bridge's worker (the next query then waits for
    /// it as for any running route), so the bridge never holds more than this many threads plus one.
    static constexpr int max_detached_workers = 4;

    /// Runs `work` on the UI thread after `delay`; false when it cannot be scheduled.
    using UiTimer = std::function<bool(std::function<void()> work, std::chrono::milliseconds delay)>;
    /// The engine's delayed task on its UI thread.
    static bool post_to_ui(std::function<void()> work, std::chrono::milliseconds delay);
    /// The clock that times a query's wait for its turn.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    /// An empty router and a pool of one worker (made on first use); waits are timed by `timer`
    /// and measured on `clock`.
    explicit AsyncCallbackHandler(UiTimer timer = post_to_ui, Clock clock = std::chrono::steady_clock::now);
    /// Stops the worker without waiting for a running route; the worker is joined elsewhere.
    /// Queries still waiting for their turn answer code 5 "Async stopped".
    ~AsyncCallbackHandler() override;

    /// UI thread: true when a route took the query, false when none matches. Never waits: a query
    /// that finds the previous route still running waits for its turn on UI-loop timer ticks and
    /// fails with code 6 when that route still runs about 51 ms after the query came.
    bool OnQuery(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int64 query_id, const CefString& request,
                 bool persistent, CefRefPtr<CefMessageRouterBrowserSide::Callback> callback) override;
    /// UI thread: a query still waiting for its turn is dropped; otherwise a task that has not
    /// begun answers code 5, a running route is left to finish on its own worker, and the next
    /// query gets a fresh one. Returns without waiting for the route.
    void OnQueryCanceled(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int64 query_id) override;

    /// The route table (shared with the request handler, which adds "proxy_callback").
    std::shared_ptr<Router> get_router() const { return router; }
    /// UI thread: true when no query waits for its turn and no task was assigned yet or the last
    /// one has finished.
    bool idle() const {
        return waiting.empty() && (!last_task || last_task->state.get() == lib::thread::FINISHED);
    }

    /// Splits "<name>:<payload>": the name is one or more ASCII letters, digits, "_" or "/" from the
    /// first character up to the first ":". False when the text does not begin so.
    static bool split_request(const std::string& text, std::string& route, std::string& payload);
    /// True when the frame's URL has the scheme "client" (the program's own pages).
    static bool is_client_frame(CefRefPtr<CefFrame> frame);

private:
    using SenderRule = std::function<bool(CefRefPtr<CefFrame>)>;
    // A query waiting for the previous route to finish.
    struct Waiting {
        std::shared_ptr<AsyncCallbackTask> task;
        CefRefPtr<CefMessageRouterBrowserSide::Callback> callback;
        int64 query_id;
        std::chrono::steady_clock::time_point since;
    };
    enum class Attempt { assigned, refused, later };

    // Tries to hand the query to the worker; answers it when it is refused for good.
    Attempt attempt(const Waiting& query);
    // Timer tick: serves the waiting queries in their order of arrival; fails those whose time is up.
    void serve_waiting();
    // Asks for the next tick while queries wait; fails them all when no tick can be had.
    void schedule_tick();
    // Stops the worker's current task without waiting for it and hands the pool over to be joined;
    // with `bounded`, only while fewer than max_detached_workers are held elsewhere.
    void release_pool(bool bounded);

    // UI thread only, apart from the router, which has its own mutex.
    std::shared_ptr<Router> router;
    std::shared_ptr<AsyncCallbackTask> last_task;
    std::shared_ptr<lib::thread::ThreadPool> pool;
    std::shared_ptr<lib::thread::TaskAssigner> assigner;
    // Whether the current pool has made its worker (so that a release has something to stop).
    bool pool_used = false;
    // Routes that only the program's own pages may reach; fixed at construction.
    std::unordered_map<std::string, SenderRule> sender_rules;
    // Queries waiting for their turn, oldest first.
    std::deque<Waiting> waiting;
    UiTimer timer;
    Clock clock;
    bool tick_scheduled = false;
    // Timer ticks reach the handler through this while it lives.
    std::shared_ptr<AsyncCallbackHandler*> self;
};

} // namespace v8
} // namespace browser
} // namespace zeph
