#include "browser/v8/AsyncCallbackHandler.h"

#include <chrono>
#include <locale>
#include <thread>

#include <boost/algorithm/string/predicate.hpp>

#include "browser/v8/PoolReleaser.h"
#include "browser/v8/callback/ProxyCallback.h"

namespace zeph {
namespace browser {
namespace v8 {

const char* const AsyncCallbackHandler::refused_sender_text = "error:query not allowed from this page";

namespace {

const char* const no_thread_text = "Cannot execute Remote callback. No thread can be assigned";
const char* const first_refused_text = "Cannot execute Remote Callback";

bool is_route_char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '/';
}

} // namespace

AsyncCallbackHandler::AsyncCallbackHandler()
    : router(std::make_shared<Router>()), pool(std::make_shared<lib::thread::ThreadPool>(1)),
      assigner(std::make_shared<lib::thread::TaskAssigner>(pool)) {
    // The sign-in page's route hands out and overwrites the proxy's credentials: only pages served
    // by the program itself may reach it, never a remote page.
    sender_rules.emplace(callback::ProxyCallback::route, &AsyncCallbackHandler::is_client_frame);
}

AsyncCallbackHandler::~AsyncCallbackHandler() {
    release_pool();
    assigner.reset();
    last_task.reset();
    router.reset();
}

bool AsyncCallbackHandler::split_request(const std::string& text, std::string& route, std::string& payload) {
    // The same as searching "^([0-9a-zA-Z_/]+):", scanned by hand so that a long text costs one pass
    // and no recursion.
    std::size_t end = 0;
    while (end < text.size() && is_route_char(text[end]))
        ++end;
    if (end == 0 || end == text.size() || text[end] != ':')
        return false;
    route = text.substr(0, end);
    payload = text.substr(end + 1);
    return true;
}

bool AsyncCallbackHandler::is_client_frame(CefRefPtr<CefFrame> frame) {
    if (!frame)
        return false;
    // Letters compared as ASCII: the classic locale, whatever the process's locale.
    return boost::algorithm::istarts_with(frame->GetURL().ToString(), "client:", std::locale::classic());
}

bool AsyncCallbackHandler::wait_finished(const lib::thread::Task& task) {
    const auto begin = std::chrono::steady_clock::now();
    for (;;) {
        if (task.state.get() == lib::thread::FINISHED)
            return true;
        std::this_thread::sleep_for(std::chrono::nanoseconds(wait_pause_ns));
        if (std::chrono::steady_clock::now() - begin >= std::chrono::nanoseconds(wait_limit_ns))
            return false;
    }
}

bool AsyncCallbackHandler::OnQuery(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int64 query_id,
                                   const CefString& request, bool persistent,
                                   CefRefPtr<CefMessageRouterBrowserSide::Callback> callback) {
    (void)query_id, (void)persistent;
    std::string route_name;
    std::string payload;
    if (!split_request(request.ToString(), route_name, payload))
        return false;

    std::shared_ptr<RouterCallback> route;
    {
        std::lock_guard<std::mutex> lock(router->mutex());
        route = router->get(route_name);
    }
    if (!route)
        return false;

    const auto rule = sender_rules.find(route_name);
    if (rule != sender_rules.end() && !rule->second(frame)) {
        callback->Failure(refused_sender_code, refused_sender_text);
        return true;
    }

    auto task = std::make_shared<AsyncCallbackTask>(router, route, std::move(payload), browser, frame, callback);
    const bool had_last = static_cast<bool>(last_task);
    if (had_last && !wait_finished(*last_task)) {
        callback->Failure(6, no_thread_text);
        return true; // the task is released unrun; its late answer is dropped by the callback
    }
    bool assigned = assigner->assign_task(task);
    pool_used = true;
    if (!assigned && had_last) {
        // The worker flags itself idle just after the previous task is marked finished; give it the
        // rest of the same 51 ms before refusing.
        const auto begin = std::chrono::steady_clock::now();
        while (!assigned && std::chrono::steady_clock::now() - begin < std::chrono::nanoseconds(wait_limit_ns)) {
            std::this_thread::sleep_for(std::chrono::nanoseconds(wait_pause_ns));
            assigned = assigner->assign_task(task);
        }
    }
    if (!assigned) {
        callback->Failure(6, had_last ? no_thread_text : first_refused_text);
        return true;
    }
    last_task = task;
    return true;
}

void AsyncCallbackHandler::OnQueryCanceled(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int64 query_id) {
    (void)browser, (void)frame, (void)query_id;
    release_pool();
    pool = std::make_shared<lib::thread::ThreadPool>(1);
    assigner = std::make_shared<lib::thread::TaskAssigner>(pool);
}

void AsyncCallbackHandler::release_pool() {
    if (!pool)
        return;
    if (pool_used) {
        // Stopping marks the worker's task finished and answers a task that has not begun with
        // code 5; neither waits for a route that already runs.
        if (auto worker = pool->find_thread(lib::thread::BUSY))
            worker->stop();
    }
    // Joining does wait for a running route, so it happens on the releaser's thread.
    PoolReleaser::instance().release(std::move(pool), pool_used ? last_task : nullptr);
    pool = nullptr;
    pool_used = false;
}

} // namespace v8
} // namespace browser
} // namespace zeph
