#pragma once
/// CefURLRequest over libsoup 3. The request lives on TID_FILE_USER_VISIBLE, whatever thread
/// made it: it is sent there with the session of its request context, and the client's
/// callbacks come there. OnDownloadProgress(0, total) follows the headers, then each part of the
/// body gives OnDownloadData and OnDownloadProgress; OnRequestComplete ends it with
/// UR_SUCCESS (any HTTP status), UR_CANCELED (Cancel, or credentials declined) or UR_FAILED
/// (network error, malformed or non-HTTP URL). Status, error and response may be read from any
/// thread.

#include <libsoup/soup.h>

#include <memory>
#include <mutex>
#include <vector>

#include "include/cef_urlrequest.h"

namespace tavrin::engine {

class URLRequestSession;

class URLRequest : public CefURLRequest {
 public:
  /// How often credentials are asked for again after the first challenge; after that the
  /// request ends with the refusal (e.g. status 407) as a completed request.
  static constexpr int kAuthRetries = 3;
  /// Bytes read from the network per OnDownloadData at most, into one buffer that every read of
  /// the request reuses.
  static constexpr gsize kReadSize = 1024 * 1024;

  /// Makes the request and starts it on TID_FILE_USER_VISIBLE. Any thread.
  static CefRefPtr<CefURLRequest> Create(CefRefPtr<CefRequest> request, CefRefPtr<CefURLRequestClient> client,
                                         CefRefPtr<CefRequestContext> request_context);

  CefRefPtr<CefRequest> GetRequest() override { return request_; }
  CefRefPtr<CefURLRequestClient> GetClient() override { return client_; }
  Status GetRequestStatus() override;
  ErrorCode GetRequestError() override;
  CefRefPtr<CefResponse> GetResponse() override;
  bool ResponseWasCached() override { return false; }
  /// Any thread; the request then completes as UR_CANCELED unless it has already completed.
  void Cancel() override;

 private:
  URLRequest(CefRefPtr<CefRequest> request, CefRefPtr<CefURLRequestClient> client,
             CefRefPtr<CefRequestContext> context);

  // All below: TID_FILE_USER_VISIBLE.
  void start();
  void cancel_now();
  void complete(Status status, ErrorCode error);
  void complete_later(Status status, ErrorCode error);
  void read_next();
  void take_response();
  static void on_sent(GObject* source, GAsyncResult* result, gpointer self);
  static void on_read(GObject* source, GAsyncResult* result, gpointer self);
  // True when the body ended before its announced length (TID_FILE_USER_VISIBLE).
  bool body_cut_short() const;
  static gboolean on_authenticate(SoupMessage* message, SoupAuth* auth, gboolean retrying, gpointer self);

  const CefRefPtr<CefRequest> request_;
  const CefRefPtr<CefURLRequestClient> client_;
  const CefRefPtr<CefRequestContext> context_;

  std::mutex mutex_;  // guards the three below
  Status status_ = UR_IO_PENDING;
  ErrorCode error_ = ERR_NONE;
  CefRefPtr<CefResponse> response_;

  CefRefPtr<URLRequest> self_;  // keeps the request alive until it has completed
  std::shared_ptr<URLRequestSession> session_;  // released with the request object
  SoupMessage* message_ = nullptr;
  GCancellable* cancellable_ = nullptr;
  GInputStream* body_ = nullptr;
  std::vector<char> buffer_;  // kReadSize bytes once the body is read
  int64 received_ = 0;
  int64 total_ = -1;
  int auth_challenges_ = 0;
  bool cancelled_ = false;
  bool done_ = false;
  IMPLEMENT_REFCOUNTING(URLRequest);
};

}  // namespace tavrin::engine
