#pragma once
/// CefResourceHandler: answers one request of a custom scheme (all operations on TID_IO).

#include "include/cef_base.h"
#include "include/cef_callback.h"
#include "include/cef_request.h"
#include "include/cef_response.h"

/// Continues an asynchronous Skip.
class CefResourceSkipCallback : public virtual CefBaseRefCounted {
 public:
  virtual void Continue(int64 bytes_skipped) = 0;
};

/// Continues an asynchronous Read.
class CefResourceReadCallback : public virtual CefBaseRefCounted {
 public:
  virtual void Continue(int bytes_read) = 0;
};

class CefResourceHandler : public virtual CefBaseRefCounted {
 public:
  /// Opens the request. Default: not handled here, so ProcessRequest is called instead.
  virtual bool Open(CefRefPtr<CefRequest> request, bool& handle_request, CefRefPtr<CefCallback> callback) {
    (void)request, (void)callback;
    handle_request = false;
    return false;
  }
  /// Starts the request; true and then `callback->Continue()` (now or later) when the headers are
  /// ready; false cancels the request.
  virtual bool ProcessRequest(CefRefPtr<CefRequest> request, CefRefPtr<CefCallback> callback) {
    (void)request, (void)callback;
    return false;
  }
  /// Fills status, MIME type and headers; `response_length` is the body length or -1 if unknown.
  virtual void GetResponseHeaders(CefRefPtr<CefResponse> response, int64& response_length,
                                  CefString& redirectUrl) = 0;
  /// Skips body bytes. Default: not supported.
  virtual bool Skip(int64 bytes_to_skip, int64& bytes_skipped, CefRefPtr<CefResourceSkipCallback> callback) {
    (void)bytes_to_skip, (void)callback;
    bytes_skipped = -2;
    return false;
  }
  /// Reads body bytes. Default: not handled here (bytes_read = -2), so ReadResponse is called.
  virtual bool Read(void* data_out, int bytes_to_read, int& bytes_read, CefRefPtr<CefResourceReadCallback> callback) {
    (void)data_out, (void)bytes_to_read, (void)callback;
    bytes_read = -2;
    return false;
  }
  /// Copies up to `bytes_to_read` body bytes; false at the end of the body. Returning true with
  /// bytes_read 0 waits for `callback->Continue()`.
  virtual bool ReadResponse(void* data_out, int bytes_to_read, int& bytes_read, CefRefPtr<CefCallback> callback) {
    (void)data_out, (void)bytes_to_read, (void)callback;
    bytes_read = 0;
    return false;
  }
  /// The request was cancelled. Default: nothing.
  virtual void Cancel() {}
};
