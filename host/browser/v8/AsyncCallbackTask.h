#pragma once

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

private:
    // Takes the route and the query's objects out, so that exactly one of start, stop and the
    // destructor serves the query.
    bool take(std::shared_ptr<RouterCallback>& route, CefRefPtr<CefBrowser>& browser, CefRefPtr<CefFrame>& frame,
              CefRefPtr<CefMessageRouterBrowserSide::Callback>& callback);
    void answer_unserved(const char* text);

    std::shared_ptr<Router> router;
    std::shared_ptr<RouterCallback> route;
    std::string payload;
    CefRefPtr<CefBrowser> browser;
    CefRefPtr<CefFrame> frame;
    CefRefPtr<CefMessageRouterBrowserSide::Callback> callback;
    // Guards the hand-over of the members above; not held while the route runs.
    std::mutex mutex;
};

} // namespace v8
} // namespace browser
} // namespace zeph
