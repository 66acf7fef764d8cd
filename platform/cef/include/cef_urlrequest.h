#pragma once
/// CefURLRequest and its client: a request made by the engine's own network stack.

#include "include/cef_auth_callback.h"
#include "include/cef_base.h"
#include "include/cef_request.h"
#include "include/cef_request_context.h"
#include "include/cef_response.h"

class CefURLRequestClient;

class CefURLRequest : public virtual CefBaseRefCounted {
 public:
  typedef cef_urlrequest_status_t Status;
  typedef cef_errorcode_t ErrorCode;

  /// Starts `request` in `request_context` (nullptr: the global context). Call on
  /// TID_FILE_USER_VISIBLE; the client is called back on that thread.
  static CefRefPtr<CefURLRequest> Create(CefRefPtr<CefRequest> request, CefRefPtr<CefURLRequestClient> client,
                                         CefRefPtr<CefRequestContext> request_context);

  virtual CefRefPtr<CefRequest> GetRequest() = 0;
  virtual CefRefPtr<CefURLRequestClient> GetClient() = 0;
  virtual Status GetRequestStatus() = 0;
  virtual ErrorCode GetRequestError() = 0;
  /// The response, or nullptr before the headers have arrived.
  virtual CefRefPtr<CefResponse> GetResponse() = 0;
  virtual bool ResponseWasCached() = 0;
  /// Cancels the request; the client's OnRequestComplete follows with UR_CANCELED.
  virtual void Cancel() = 0;
};

/// Callbacks of a CefURLRequest, on the thread that created the request.
class CefURLRequestClient : public virtual CefBaseRefCounted {
 public:
  /// The request has ended (see GetRequestStatus).
  virtual void OnRequestComplete(CefRefPtr<CefURLRequest> request) = 0;
  virtual void OnUploadProgress(CefRefPtr<CefURLRequest> request, int64 current, int64 total) {
    (void)request, (void)current, (void)total;
  }
  /// Progress of the body; `total` is -1 when unknown.
  virtual void OnDownloadProgress(CefRefPtr<CefURLRequest> request, int64 current, int64 total) = 0;
  /// A part of the body.
  virtual void OnDownloadData(CefRefPtr<CefURLRequest> request, const void* data, size_t data_length) = 0;
  /// Credentials asked for; true when `callback` is (or will be) answered, false cancels the request.
  virtual bool GetAuthCredentials(bool isProxy, const CefString& host, int port, const CefString& realm,
                                  const CefString& scheme, CefRefPtr<CefAuthCallback> callback) = 0;
};
