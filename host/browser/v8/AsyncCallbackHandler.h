#pragma once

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
    /// How long a query waits for the previous route to finish, and the pause between checks.
    static constexpr long long wait_limit_ns = 51000000;
    static constexpr long long wait_pause_ns = 5000000;

    /// An empty router and a pool of one worker (made on first use).
    AsyncCallbackHandler();
    /// Stops the worker without waiting for a running route; the worker is joined elsewhere.
    ~AsyncCallbackHandler() override;

    /// UI thread: true when a route took the query, false when none matches.
    bool OnQuery(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int64 query_id, const CefString& request,
                 bool persistent, CefRefPtr<CefMessageRouterBrowserSide::Callback> callback) override;
    /// UI thread: a task that has not begun answers code 5; a running route is left to finish on its
    /// own worker, and the next query gets a fresh one. Returns without waiting for the route.
    void OnQueryCanceled(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int64 query_id) override;

    /// The route table (shared with the request handler, which adds "proxy_callback").
    std::shared_ptr<Router> get_router() const { return router; }
    /// UI thread: true when no task was assigned yet or the last one has finished.
    bool idle() const { return !last_task || last_task->state.get() == lib::thread::FINISHED; }

    /// Splits "<name>:<payload>": the name is one or more ASCII letters, digits, "_" or "/" from the
    /// first character up to the first ":". False when the text does not begin so.
    static bool split_request(const std::string& text, std::string& route, std::string& payload);
    /// True when the frame's URL has the scheme "client" (the program's own pages).
    static bool is_client_frame(CefRefPtr<CefFrame> frame);
    /// Polls `task` every 5 ms while less than 51 ms have passed; true once it is FINISHED. The state
    /// is checked before each pause and not after the last one.
    static bool wait_finished(const lib::thread::Task& task);

private:
    using SenderRule = std::function<bool(CefRefPtr<CefFrame>)>;

    // Stops the worker's current task without waiting for it and hands the pool over to be joined.
    void release_pool();

    // UI thread only, apart from the router, which has its own mutex.
    std::shared_ptr<Router> router;
    std::shared_ptr<AsyncCallbackTask> last_task;
    std::shared_ptr<lib::thread::ThreadPool> pool;
    std::shared_ptr<lib::thread::TaskAssigner> assigner;
    // Whether the current pool has made its worker (so that a release has something to stop).
    bool pool_used = false;
    // Routes that only the program's own pages may reach; fixed at construction.
    std::unordered_map<std::string, SenderRule> sender_rules;
};

} // namespace v8
} // namespace browser
} // namespace zeph
