#pragma once

#include "include/cef_urlrequest.h"

namespace zeph {
namespace browser {
namespace callback {

/// Runs single URL-request calls on the engine's TID_FILE_USER_VISIBLE thread, where URL requests
/// live, from any thread.
class URLRequestWrapper {
public:
    /// Starts `request`; the client is called back on TID_FILE_USER_VISIBLE. Empty when that thread
    /// does not run.
    static CefRefPtr<CefURLRequest> Create(CefRefPtr<CefRequest> request, CefRefPtr<CefURLRequestClient> client,
                                           CefRefPtr<CefRequestContext> context);
    /// The request's status; UR_CANCELED for an empty request.
    static cef_urlrequest_status_t get_request_status(CefRefPtr<CefURLRequest> url_request);
    /// The request's response; empty for an empty request or before the headers.
    static CefRefPtr<CefResponse> get_response(CefRefPtr<CefURLRequest> url_request);
    /// Cancels the request without waiting; nothing for an empty request.
    static void cancel(CefRefPtr<CefURLRequest> url_request);

    URLRequestWrapper() = delete;
};

} // namespace callback
} // namespace browser
} // namespace zeph
