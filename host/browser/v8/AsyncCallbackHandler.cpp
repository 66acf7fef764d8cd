#include "browser/v8/AsyncCallbackHandler.h"

#include <chrono>
#include <exception>
#include <locale>
#include <utility>

#include <boost/algorithm/string/predicate.hpp>

#include "browser/v8/PoolReleaser.h"
#include "browser/v8/callback/ProxyCallback.h"
#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"
#include "lib/log/Log.h"

namespace zeph {
namespace browser {
namespace v8 {

const char* const AsyncCallbackHandler::refused_sender_text = "error:query not allowed from this page";
const char* const AsyncCallbackHandler::no_thread_text = "Cannot execute Remote callback. No thread can be assigned";

namespace {

const char* const first_refused_text = "Cannot execute Remote Callback";

bool is_route_char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '/';
}

} // namespace

bool AsyncCallbackHandler::post_to_ui(std::function<void()> work, std::chrono::milliseconds delay) {
    return CefPostDelayedTask(TID_UI, CefCreateClosureTask(std::move(work)), delay.count());
}

AsyncCallbackHandler::AsyncCallbackHandler(UiTimer timer, Clock clock)
    : router(std::make_shared<Router>()), pool(std::make_shared<lib::thread::ThreadPool>(1)),
      assigner(std::make_shared<lib::thread::TaskAssigner>(pool)), timer(std::move(timer)),
      clock(std::move(clock)), self(std::make_shared<AsyncCallbackHandler*>(this)) {
    // The sign-in page's route hands out and overwrites the proxy's credentials: only pages served
    // by the program itself may reach it, never a remote page.
    sender_rules.emplace(callback::ProxyCallback::route, &AsyncCallbackHandler::is_client_frame);
}

AsyncCallbackHandler::~AsyncCallbackHandler() {
    // A tick still queued on the UI loop finds the handler gone.
    self.reset();
    // Their tasks, released unrun, answer code 5 "Async stopped".
    waiting.clear();
    release_pool(false);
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

bool AsyncCallbackHandler::OnQuery(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int64 query_id,
                                   const CefString& request, bool persistent,
                                   CefRefPtr<CefMessageRouterBrowserSide::Callback> callback) {
    (void)persistent;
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

    Waiting query{std::make_shared<AsyncCallbackTask>(router, route, std::move(payload), browser, frame, callback),
                  callback, query_id, clock()};
    // Queries take their turns in the order they came.
    if (waiting.empty() && attempt(query) != Attempt::later)
        return true;
    waiting.push_back(std::move(query));
    schedule_tick();
    return true;
}

AsyncCallbackHandler::Attempt AsyncCallbackHandler::attempt(const Waiting& query) {
    const bool had_last = static_cast<bool>(last_task);
    if (had_last && last_task->state.get() != lib::thread::FINISHED)
        return Attempt::later;
    bool assigned = false;
    try {
        assigned = assigner->assign_task(query.task);
        pool_used = true;
    } catch (const std::exception&) {
        // No thread can be started for the worker (the process is at its thread limit): the query
        // fails now, and the next one tries again.
        query.callback->Failure(no_thread_code, had_last ? no_thread_text : first_refused_text);
        return Attempt::refused;
    }
    if (assigned) {
        last_task = query.task;
        return Attempt::assigned;
    }
    if (!had_last) {
        query.callback->Failure(no_thread_code, first_refused_text);
        return Attempt::refused;
    }
    // The worker flags itself idle just after the previous task is marked finished; the query
    // keeps the rest of its 51 ms.
    return Attempt::later;
}

void AsyncCallbackHandler::serve_waiting() {
    tick_scheduled = false;
    const auto limit = std::chrono::nanoseconds(wait_limit_ns);
    while (!waiting.empty()) {
        const Waiting& front = waiting.front();
        if (attempt(front) == Attempt::later) {
            if (clock() - front.since < limit)
                break;
            front.callback->Failure(no_thread_code, no_thread_text);
        }
        // A task that was not assigned is released here; its late "Async stopped" is dropped.
        waiting.pop_front();
    }
    schedule_tick();
}

void AsyncCallbackHandler::schedule_tick() {
    if (waiting.empty() || tick_scheduled)
        return;
    std::weak_ptr<AsyncCallbackHandler*> handler = self;
    try {
        tick_scheduled = timer(
            [handler] {
                if (auto alive = handler.lock())
                    (*alive)->serve_waiting();
            },
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::nanoseconds(wait_pause_ns)));
    } catch (const std::exception&) {
        tick_scheduled = false;
    }
    if (tick_scheduled)
        return;
    // Without a tick nothing would ever serve them.
    for (const Waiting& query : waiting)
        query.callback->Failure(no_thread_code, no_thread_text);
    waiting.clear();
}

void AsyncCallbackHandler::OnQueryCanceled(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int64 query_id) {
    (void)browser, (void)frame;
    for (auto it = waiting.begin(); it != waiting.end(); ++it) {
        if (it->query_id == query_id) {
            // It never reached the worker: the running route is another query's.
            waiting.erase(it);
            return;
        }
    }
    release_pool(true);
}

void AsyncCallbackHandler::release_pool(bool bounded) {
    if (!pool || !pool_used)
        return;
    const std::shared_ptr<lib::thread::Thread> worker = pool->find_thread(lib::thread::BUSY);
    // On a cancel, an idle worker serves the next query as well as a fresh one would.
    if (!worker && bounded)
        return;
    if (worker && bounded) {
        int held = max_detached_workers;
        try {
            held = PoolReleaser::instance().held();
        } catch (const std::exception&) {
            // The releaser's thread cannot be started: nothing can be left behind.
        }
        if (held >= max_detached_workers) {
            // No room to leave another worker behind: a task that has not begun still answers
            // code 5, and a running route keeps the worker, which the next query waits for.
            if (last_task)
                last_task->stop();
            return;
        }
    }
    // Stopping marks the worker's task finished and answers a task that has not begun with
    // code 5; neither waits for a route that already runs.
    if (worker)
        worker->stop();
    try {
        // Joining does wait for a running route, so it happens on the releaser's thread.
        PoolReleaser::instance().release(std::move(pool), worker ? last_task : nullptr);
    } catch (const std::exception& e) {
        lib::log::Log::log(lib::log::Log::ERROR, "%s: worker left unjoined - %s", "release_pool", e.what());
    }
    pool = std::make_shared<lib::thread::ThreadPool>(1);
    assigner = std::make_shared<lib::thread::TaskAssigner>(pool);
    pool_used = false;
}

} // namespace v8
} // namespace browser
} // namespace zeph
