/*
 * Carries calls on a CefURLRequest over to TID_FILE_USER_VISIBLE, because CEF wants a request used
 * on the thread that created it. Creating a request and reading its status or response block the
 * caller until the posted task has run, while cancelling from another thread only posts.
 */
#include "browser/callback/URLRequestWrapper.h"

#include <functional>
#include <memory>

#include <boost/interprocess/sync/interprocess_semaphore.hpp>

#include "include/cef_task.h"

namespace zeph {
namespace browser {
namespace callback {

namespace {

// One call run on the URL-request thread.
class CallTask : public CefTask {
public:
    CallTask(std::function<void()> work, std::shared_ptr<boost::interprocess::interprocess_semaphore> finished)
        : work(std::move(work)), finished(std::move(finished))
    {
    }
    void Execute() override
    {
        work();
        if (finished)
            finished->post();
    }

private:
    std::function<void()> work;
    std::shared_ptr<boost::interprocess::interprocess_semaphore> finished;
    IMPLEMENT_REFCOUNTING(CallTask);
};

// Runs `work` on TID_FILE_USER_VISIBLE and waits for it; false when that thread does not run.
bool run_on_request_thread(std::function<void()> work)
{
    // Runs inline here, since posting and then waiting would block the very thread that has to run
    // the task.
    if (CefCurrentlyOn(TID_FILE_USER_VISIBLE)) {
        work();
        return true;
    }
    // Shared with the task because the waiter can wake and return while post() is still executing;
    // a semaphore on this stack could be gone by then.
    auto finished = std::make_shared<boost::interprocess::interprocess_semaphore>(0);
    if (!CefPostTask(TID_FILE_USER_VISIBLE, new CallTask(std::move(work), finished)))
        return false;
    finished->wait();
    return true;
}

} // namespace

CefRefPtr<CefURLRequest> URLRequestWrapper::Create(CefRefPtr<CefRequest> request,
                                                   CefRefPtr<CefURLRequestClient> client,
                                                   CefRefPtr<CefRequestContext> context)
{
    CefRefPtr<CefURLRequest> made;
    // Capturing by reference works because the helper returns only after the work has run or the
    // post was refused; on refusal `made` stays empty.
    run_on_request_thread([&] { made = CefURLRequest::Create(request, client, context); });
    return made;
}

cef_urlrequest_status_t URLRequestWrapper::get_request_status(CefRefPtr<CefURLRequest> url_request)
{
    if (!url_request)
        return UR_CANCELED;
    // Remains the answer when the task cannot be posted.
    cef_urlrequest_status_t status = UR_UNKNOWN;
    run_on_request_thread([&] { status = url_request->GetRequestStatus(); });
    return status;
}

CefRefPtr<CefResponse> URLRequestWrapper::get_response(CefRefPtr<CefURLRequest> url_request)
{
    if (!url_request)
        return nullptr;
    CefRefPtr<CefResponse> response;
    run_on_request_thread([&] { response = url_request->GetResponse(); });
    return response;
}

// The posted lambda holds its own reference to the request, as this function can return before the
// task runs.
void URLRequestWrapper::cancel(CefRefPtr<CefURLRequest> url_request)
{
    if (!url_request)
        return;
    if (CefCurrentlyOn(TID_FILE_USER_VISIBLE)) {
        url_request->Cancel();
        return;
    }
    // The caller (the main thread, stopping the service) does not wait.
    CefPostTask(TID_FILE_USER_VISIBLE, new CallTask([url_request] { url_request->Cancel(); }, nullptr));
}

} // namespace callback
} // namespace browser
} // namespace zeph
