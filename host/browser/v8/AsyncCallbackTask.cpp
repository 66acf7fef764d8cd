#include "browser/v8/AsyncCallbackTask.h"

#include "lib/log/Log.h"

namespace zeph {
namespace browser {
namespace v8 {

AsyncCallbackTask::AsyncCallbackTask(std::shared_ptr<Router> router, std::shared_ptr<RouterCallback> route,
                                     std::string&& payload, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                     CefRefPtr<CefMessageRouterBrowserSide::Callback> callback)
    : router(std::move(router)), route(std::move(route)), payload(std::move(payload)), browser(std::move(browser)),
      frame(std::move(frame)), callback(std::move(callback)) {}

AsyncCallbackTask::~AsyncCallbackTask() {
    answer_unserved("Async stopped");
}

bool AsyncCallbackTask::take(bool to_run, std::shared_ptr<RouterCallback>& taken_route, CefRefPtr<CefBrowser>& taken_browser,
                             CefRefPtr<CefFrame>& taken_frame,
                             CefRefPtr<CefMessageRouterBrowserSide::Callback>& taken_callback) {
    std::lock_guard<std::mutex> lock(mutex);
    // An empty route means the query was already claimed. If start came first, a later stop ends
    // here and sends no failure.
    if (!route)
        return false;
    taken_route = std::move(route);
    taken_browser = std::move(browser);
    taken_frame = std::move(frame);
    taken_callback = std::move(callback);
    route = nullptr;
    browser = nullptr;
    frame = nullptr;
    callback = nullptr;
    // Set under the same lock that removes the route, so a thread calling stop and then
    // wait_route_returned cannot slip in between the claim and this flag.
    running = to_run;
    return true;
}

void AsyncCallbackTask::answer_unserved(const char* text) {
    std::shared_ptr<RouterCallback> taken_route;
    CefRefPtr<CefBrowser> taken_browser;
    CefRefPtr<CefFrame> taken_frame;
    CefRefPtr<CefMessageRouterBrowserSide::Callback> taken_callback;
    // take has released the mutex by now, so the failure callback runs without it.
    if (take(false, taken_route, taken_browser, taken_frame, taken_callback) && taken_callback)
        taken_callback->Failure(5, text);
}

void AsyncCallbackTask::start() {
    std::shared_ptr<RouterCallback> taken_route;
    CefRefPtr<CefBrowser> taken_browser;
    CefRefPtr<CefFrame> taken_frame;
    CefRefPtr<CefMessageRouterBrowserSide::Callback> taken_callback;
    // A stop that came first has already answered the query.
    if (!take(true, taken_route, taken_browser, taken_frame, taken_callback))
        return;
    int result = 0;
    try {
        result = taken_route->callback(payload, taken_browser, taken_frame, taken_callback);
    } catch (...) {
        // Without this, a route that throws would leave running set and wait_route_returned would
        // block forever.
        finish_running();
        throw;
    }
    finish_running();
    if (result == 1) {
        lib::log::Log::log(lib::log::Log::INFO, "%s: Cannot delete message from router. This option is temporarily disabled",
                           "start");
    }
}

void AsyncCallbackTask::finish_running() {
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(mutex);
        running = false;
        hook = std::move(returned_hook);
        returned_hook = nullptr;
    }
    // Outside the lock: the hook may take locks of its own.
    if (hook)
        hook();
}

void AsyncCallbackTask::when_route_returned(std::function<void()> hook) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (running) {
            returned_hook = std::move(hook);
            return;
        }
    }
    if (hook)
        hook();
}

void AsyncCallbackTask::stop() {
    answer_unserved("Too many callbacks. Async stopped");
}

} // namespace v8
} // namespace browser
} // namespace zeph
