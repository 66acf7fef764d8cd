#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "browser/v8/Router.h"
#include "browser/v8/RouterCallback.h"
#include "lib/thread/Task.h"

namespace zeph {
namespace browser {
namespace v8 {

/// One page query's run of its route on the bridge's worker thread. Runs at most once; a task
/// that never ran answers its query with code 5 when it is stopped or destroyed.
class AsyncCallbackTask : public lib::thread::Task {
public:
    /// Takes what the route needs; the route's presence marks the query as not yet served.
    AsyncCallbackTask(std::shared_ptr<Router> router, std::shared_ptr<RouterCallback> route, std::string&& payload,
                      CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                      CefRefPtr<CefMessageRouterBrowserSide::Callback> callback);
    /// Answers code 5 "Async stopped" when the route never ran nor was stopped.
    ~AsyncCallbackTask() override;

    /// Worker thread: runs the route once.
    void start() override;
    /// Any thread: a task that has not begun answers code 5 "Too many callbacks. Async stopped".
    /// Never waits for a route that already runs.
    void stop() override;
    /// Any thread: runs `hook` once no route call of this task is in progress: at once (on the
    /// calling thread) when none is, else on the worker thread right after the route returned.
    /// A later call replaces a hook that has not run yet.
    void when_route_returned(std::function<void()> hook);

private:
    // Takes the route and the query's objects out, so that exactly one of start, stop and the
    // destructor serves the query.
    bool take(bool to_run, std::shared_ptr<RouterCallback>& route, CefRefPtr<CefBrowser>& browser, CefRefPtr<CefFrame>& frame,
              CefRefPtr<CefMessageRouterBrowserSide::Callback>& callback);
    void answer_unserved(const char* text);
    void finish_running();

    std::shared_ptr<Router> router;
    std::shared_ptr<RouterCallback> route;
    std::string payload;
    CefRefPtr<CefBrowser> browser;
    CefRefPtr<CefFrame> frame;
    CefRefPtr<CefMessageRouterBrowserSide::Callback> callback;
    // Guards the hand-over of the members above and `running`; not held while the route runs.
    std::mutex mutex;
    bool running = false;
    // Run once after the running route returned (see when_route_returned).
    std::function<void()> returned_hook;
};

} // namespace v8
} // namespace browser
} // namespace zeph
