#include "browser/callback/URLRequestWrapper.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"

namespace zeph {
namespace browser {
namespace callback {

namespace {

// The result of one call, shared by the caller and the task: the task may run after the caller
// has stopped waiting.
template <class T> struct Call {
    std::mutex mutex;
    std::condition_variable ran_cv;
    bool ran = false;      // guarded by `mutex`
    bool given_up = false; // guarded by `mutex`
    T result{};
};

// Runs `work` on TID_FILE_USER_VISIBLE and waits at most `limit` for its result; false when that
// thread does not run or does not answer in time. A result that comes after the caller gave up
// goes to `late`, on that thread.
template <class T>
bool run_on_request_thread(std::function<T()> work, T& result, std::chrono::milliseconds limit,
                           std::function<void(T&)> late = nullptr)
{
    if (CefCurrentlyOn(TID_FILE_USER_VISIBLE)) {
        result = work();
        return true;
    }
    auto call = std::make_shared<Call<T>>();
    const bool posted = CefPostTask(TID_FILE_USER_VISIBLE, CefCreateClosureTask([call, work, late] {
        T made = work();
        std::unique_lock<std::mutex> lock(call->mutex);
        if (call->given_up) {
            lock.unlock();
            if (late)
                late(made);
            return;
        }
        call->result = std::move(made);
        call->ran = true;
        call->ran_cv.notify_all();
    }));
    if (!posted)
        return false;
    std::unique_lock<std::mutex> lock(call->mutex);
    if (!call->ran_cv.wait_for(lock, limit, [&] { return call->ran; })) {
        call->given_up = true;
        return false;
    }
    result = std::move(call->result);
    return true;
}

} // namespace

CefRefPtr<CefURLRequest> URLRequestWrapper::Create(CefRefPtr<CefRequest> request,
                                                   CefRefPtr<CefURLRequestClient> client,
                                                   CefRefPtr<CefRequestContext> context,
                                                   std::chrono::milliseconds limit)
{
    CefRefPtr<CefURLRequest> made;
    run_on_request_thread<CefRefPtr<CefURLRequest>>(
        [request, client, context] { return CefURLRequest::Create(request, client, context); }, made, limit,
        // Nobody waits for a request made too late.
        [](CefRefPtr<CefURLRequest>& late) {
            if (late)
                late->Cancel();
        });
    return made;
}

cef_urlrequest_status_t URLRequestWrapper::get_request_status(CefRefPtr<CefURLRequest> url_request,
                                                              std::chrono::milliseconds limit)
{
    if (!url_request)
        return UR_CANCELED;
    cef_urlrequest_status_t status = UR_UNKNOWN;
    if (!run_on_request_thread<cef_urlrequest_status_t>([url_request] { return url_request->GetRequestStatus(); },
                                                        status, limit))
        return UR_IO_PENDING;
    return status;
}

CefRefPtr<CefResponse> URLRequestWrapper::get_response(CefRefPtr<CefURLRequest> url_request,
                                                       std::chrono::milliseconds limit)
{
    if (!url_request)
        return nullptr;
    CefRefPtr<CefResponse> response;
    run_on_request_thread<CefRefPtr<CefResponse>>([url_request] { return url_request->GetResponse(); }, response,
                                                  limit);
    return response;
}

void URLRequestWrapper::cancel(CefRefPtr<CefURLRequest> url_request)
{
    if (!url_request)
        return;
    if (CefCurrentlyOn(TID_FILE_USER_VISIBLE)) {
        url_request->Cancel();
        return;
    }
    // The caller (the main thread, stopping the service) does not wait.
    CefPostTask(TID_FILE_USER_VISIBLE, CefCreateClosureTask([url_request] { url_request->Cancel(); }));
}

} // namespace callback
} // namespace browser
} // namespace zeph
