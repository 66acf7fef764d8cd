#pragma once

#include <chrono>

#include "include/cef_urlrequest.h"

namespace zeph {
namespace browser {
namespace callback {

/// Runs single URL-request calls on the engine's TID_FILE_USER_VISIBLE thread, where URL requests
/// live, from any thread. Each wait for that thread is bounded, so that a stuck engine thread
/// cannot hold the caller.
class URLRequestWrapper {
public:
    /// How long a caller waits for TID_FILE_USER_VISIBLE to run one call by default; the thread
    /// normally answers within microseconds.
    static constexpr std::chrono::milliseconds default_wait_limit{10000};

    /// Starts `request`; the client is called back on TID_FILE_USER_VISIBLE. Empty when that thread
    /// does not run or does not answer within `limit`; a request it makes later is cancelled.
    static CefRefPtr<CefURLRequest> Create(CefRefPtr<CefRequest> request, CefRefPtr<CefURLRequestClient> client,
                                           CefRefPtr<CefRequestContext> context,
                                           std::chrono::milliseconds limit = default_wait_limit);
    /// The request's status; UR_CANCELED for an empty request, UR_IO_PENDING when the thread does
    /// not answer within `limit`.
    static cef_urlrequest_status_t get_request_status(CefRefPtr<CefURLRequest> url_request,
                                                      std::chrono::milliseconds limit = default_wait_limit);
    /// The request's response; empty for an empty request, before the headers or when the thread
    /// does not answer within `limit`.
    static CefRefPtr<CefResponse> get_response(CefRefPtr<CefURLRequest> url_request,
                                               std::chrono::milliseconds limit = default_wait_limit);
    /// Cancels the request without waiting; nothing for an empty request.
    static void cancel(CefRefPtr<CefURLRequest> url_request);

    URLRequestWrapper() = delete;
};

} // namespace callback
} // namespace browser
} // namespace zeph
