#include "urlrequest/URLRequest.h"

#include <cstdlib>
#include <string>

#include "net/ErrorCodes.h"
#include "net/Response.h"
#include "thread/EngineThreads.h"
#include "urlrequest/ReferrerRule.h"
#include "urlrequest/URLRequestAuthCallback.h"
#include "urlrequest/URLRequestSession.h"

namespace tavrin::engine {

namespace {

bool is_http(GUri* uri) {
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  return scheme != nullptr && host != nullptr && *host != '\0' &&
         (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0);
}

/// "host:port" (IPv6 hosts in brackets) into its parts.
void split_authority(const std::string& authority, std::string& host, int& port) {
  size_t colon = authority.rfind(':');
  size_t bracket = authority.rfind(']');
  // A colon inside the brackets is part of an IPv6 address: "[::1]" has no port and gives 0, while
  // "[::1]:8080" splits at the last colon.
  if (colon == std::string::npos || (bracket != std::string::npos && colon < bracket)) {
    host = authority;
    port = 0;
  } else {
    host = authority.substr(0, colon);
    port = std::atoi(authority.c_str() + colon + 1);
  }
  // Brackets are removed for the client, so "[::1]" becomes "::1".
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
}

}  // namespace

CefRefPtr<CefURLRequest> URLRequest::Create(CefRefPtr<CefRequest> request, CefRefPtr<CefURLRequestClient> client,
                                            CefRefPtr<CefRequestContext> request_context) {
  if (!request || !client) {
    return nullptr;
  }
  CefRefPtr<URLRequest> created = new URLRequest(request, client, request_context);
  // Keeps the request alive even if the caller drops the returned pointer; complete() clears it.
  created->self_ = created;
  // On the file thread itself start() runs before Create returns, so its early failures must go
  // through complete_later().
  if (EngineThreads::instance().currently_on(TID_FILE_USER_VISIBLE)) {
    created->start();
  } else if (!post_function(TID_FILE_USER_VISIBLE, [created] { created->start(); })) {
    // No engine threads (not initialised, or shut down): nothing can run the request.
    created->self_ = nullptr;
    return nullptr;
  }
  return created;
}

URLRequest::URLRequest(CefRefPtr<CefRequest> request, CefRefPtr<CefURLRequestClient> client,
                       CefRefPtr<CefRequestContext> context)
    : request_(request), client_(client), context_(context) {}

CefURLRequest::Status URLRequest::GetRequestStatus() {
  std::lock_guard<std::mutex> lock(mutex_);
  return status_;
}

CefURLRequest::ErrorCode URLRequest::GetRequestError() {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

CefRefPtr<CefResponse> URLRequest::GetResponse() {
  // Null until the response headers have arrived; the object is read-only by the time it is
  // published.
  std::lock_guard<std::mutex> lock(mutex_);
  return response_;
}

void URLRequest::Cancel() {
  CefRefPtr<URLRequest> self = this;
  // Always on a later turn: Cancel may come from inside one of the client's callbacks.
  post_function(TID_FILE_USER_VISIBLE, [self] { self->cancel_now(); });
}

void URLRequest::start() {
  if (cancelled_) {
    complete_later(UR_CANCELED, ERR_ABORTED);
    return;
  }
  std::string url = request_->GetURL().ToString();
  std::string method = request_->GetMethod().ToString();
  GUri* uri = g_uri_parse(url.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr);
  if (uri == nullptr || !is_http(uri)) {
    // Text that does not parse is an invalid URL; one that parses, such as an ftp URL, is refused
    // for its scheme.
    ErrorCode error = uri == nullptr ? ERR_INVALID_URL : ERR_DISALLOWED_URL_SCHEME;
    if (uri != nullptr) {
      g_uri_unref(uri);
    }
    complete_later(UR_FAILED, error);
    return;
  }
  // An empty method means GET. The message keeps its own hold on the URI, so the local reference
  // can go.
  message_ = soup_message_new_from_uri(method.empty() ? "GET" : method.c_str(), uri);
  g_uri_unref(uri);

  SoupMessageHeaders* headers = soup_message_get_request_headers(message_);
  CefRequest::HeaderMap header_map;
  request_->GetHeaderMap(header_map);
  for (const auto& header : header_map) {
    std::string name = header.first.ToString();
    // The referrer comes from SetReferrer and its policy only.
    if (g_ascii_strcasecmp(name.c_str(), "Referer") != 0) {
      // Appending rather than replacing keeps several headers of the same name.
      soup_message_headers_append(headers, name.c_str(), header.second.ToString().c_str());
    }
  }
  std::string referer = ReferrerRule::referer(request_->GetReferrerURL().ToString(),
                                              request_->GetReferrerPolicy(), url);
  if (!referer.empty()) {
    soup_message_headers_replace(headers, "Referer", referer.c_str());
  }

  // The handler gets a raw pointer, so complete() must disconnect it before letting go of the
  // message.
  g_signal_connect(message_, "authenticate", G_CALLBACK(on_authenticate), this);
  session_ = URLRequestSession::of(context_);
  cancellable_ = g_cancellable_new();
  // From here on_sent is sure to be called, also after a cancellation, and carries the request on.
  soup_session_send_async(session_->session(), message_, G_PRIORITY_DEFAULT, cancellable_, on_sent, this);
}

void URLRequest::cancel_now() {
  // A cancel that arrives after the end changes nothing, so the client's final status stands.
  if (done_) {
    return;
  }
  // Set before the cancellable fires, so the callbacks report a cancellation even if the operation
  // ends with some other error.
  cancelled_ = true;
  if (cancellable_ != nullptr) {
    // The pending send or read ends with G_IO_ERROR_CANCELLED, which completes the request.
    g_cancellable_cancel(cancellable_);
  }
}

void URLRequest::complete_later(Status status, ErrorCode error) {
  CefRefPtr<URLRequest> self = this;
  // The client hears of the end only after Create has returned.
  if (!post_function(TID_FILE_USER_VISIBLE, [self, status, error] { self->complete(status, error); })) {
    // With the file thread stopped there is no later turn, so the client is told at once.
    complete(status, error);
  }
}

void URLRequest::complete(Status status, ErrorCode error) {
  if (done_) {
    return;
  }
  done_ = true;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = status;
    error_ = error;
  }
  if (message_ != nullptr) {
    g_signal_handlers_disconnect_by_data(message_, this);
    g_clear_object(&message_);
  }
  g_clear_object(&body_);
  g_clear_object(&cancellable_);
  std::vector<char>().swap(buffer_);  // no read is in flight once the request completes
  // session_ stays until the request object goes: a client that keeps a request keeps its
  // context's cookies for the next one.
  CefRefPtr<URLRequest> keep = std::move(self_);
  client_->OnRequestComplete(this);
}

void URLRequest::take_response() {
  CefRefPtr<Response> response = new Response();
  response->SetStatus(static_cast<int>(soup_message_get_status(message_)));
  const char* reason = soup_message_get_reason_phrase(message_);
  response->SetStatusText(CefString(reason != nullptr ? reason : ""));
  SoupMessageHeaders* headers = soup_message_get_response_headers(message_);
  GHashTable* params = nullptr;
  // Splits the header: "text/html; charset=utf-8" returns "text/html" and puts the charset into
  // params, which the caller has to destroy.
  const char* type = soup_message_headers_get_content_type(headers, &params);
  if (type != nullptr) {
    response->SetMimeType(CefString(type));
  }
  if (params != nullptr) {
    if (auto* charset = static_cast<const char*>(g_hash_table_lookup(params, "charset"))) {
      response->SetCharset(CefString(charset));
    }
    g_hash_table_destroy(params);
  }
  CefResponse::HeaderMap map;
  SoupMessageHeadersIter iter;
  soup_message_headers_iter_init(&iter, headers);
  const char* name = nullptr;
  const char* value = nullptr;
  while (soup_message_headers_iter_next(&iter, &name, &value)) {
    // The map allows duplicate names, so repeated headers such as Set-Cookie are all kept.
    map.emplace(CefString(name), CefString(value));
  }
  response->SetHeaderMap(map);
  // libsoup updates the message's URI on redirects, so this is the address that finally answered.
  gchar* final_url = g_uri_to_string(soup_message_get_uri(message_));
  response->SetURL(CefString(final_url));
  g_free(final_url);
  response->set_read_only();

  // Only a Content-Length answer has a known size; a chunked one, for example, reports -1 to the
  // client as its total.
  total_ = soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH
               ? static_cast<int64>(soup_message_headers_get_content_length(headers))
               : -1;
  // Locked only to publish the finished object; filling it needs no lock since no other thread can
  // see it yet.
  std::lock_guard<std::mutex> lock(mutex_);
  response_ = response;
}

void URLRequest::on_sent(GObject* source, GAsyncResult* result, gpointer data) {
  auto* self = static_cast<URLRequest*>(data);
  GError* error = nullptr;
  self->body_ = soup_session_send_finish(SOUP_SESSION(source), result, &error);
  if (self->body_ == nullptr) {
    // Checks the flag as well as the error, because a cancelled send may fail for another reason
    // first.
    bool cancelled = self->cancelled_ || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    ErrorCode code = cancelled ? ERR_ABORTED : error_code_for(error, WebKitErrorDomains());
    g_clear_error(&error);
    self->complete(cancelled ? UR_CANCELED : UR_FAILED, code);
    return;
  }
  self->take_response();
  // Reports the expected total before any data, so a client can prepare for it.
  self->client_->OnDownloadProgress(self, 0, self->total_);
  self->read_next();
}

bool URLRequest::body_cut_short() const {
  // The stream ends at the connection's end too: a body shorter than its Content-Length was cut
  // off. Only for bodies as sent (a decoded body's size says nothing about the announced one),
  // and not for answers without a body.
  if (total_ < 0 || received_ >= total_) {
    return false;
  }
  SoupMessageHeaders* headers = soup_message_get_response_headers(message_);
  // A gzip body is counted here after decoding, so its received_ cannot be compared with the
  // announced length.
  const char* encoding = soup_message_headers_get_one(headers, "Content-Encoding");
  if (encoding != nullptr && g_ascii_strcasecmp(encoding, "identity") != 0) {
    return false;
  }
  const guint status = soup_message_get_status(message_);
  const char* method = soup_message_get_method(message_);
  // These answers may announce a length although no body follows, so zero received bytes are
  // correct for them.
  return status != SOUP_STATUS_NO_CONTENT && status != SOUP_STATUS_NOT_MODIFIED &&
         g_strcmp0(method, "HEAD") != 0;
}

void URLRequest::read_next() {
  if (buffer_.empty()) {
    buffer_.resize(kReadSize);
  }
  g_input_stream_read_async(body_, buffer_.data(), buffer_.size(), G_PRIORITY_DEFAULT, cancellable_, on_read, this);
}

void URLRequest::on_read(GObject* source, GAsyncResult* result, gpointer data) {
  auto* self = static_cast<URLRequest*>(data);
  GError* error = nullptr;
  const gssize read = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error);
  if (read < 0) {
    bool cancelled = self->cancelled_ || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    ErrorCode code = cancelled ? ERR_ABORTED : error_code_for(error, WebKitErrorDomains());
    g_clear_error(&error);
    self->complete(cancelled ? UR_CANCELED : UR_FAILED, code);
    return;
  }
  if (read == 0) {
    if (self->cancelled_) {
      self->complete(UR_CANCELED, ERR_ABORTED);
    } else if (self->body_cut_short()) {
      self->complete(UR_FAILED, ERR_CONNECTION_CLOSED);
    } else {
      self->complete(UR_SUCCESS, ERR_NONE);
    }
    return;
  }
  self->received_ += static_cast<int64>(read);
  self->client_->OnDownloadData(self, self->buffer_.data(), static_cast<size_t>(read));
  self->client_->OnDownloadProgress(self, self->received_, self->total_);
  // After a Cancel from a callback the next read ends at once with the cancellation.
  self->read_next();
}

gboolean URLRequest::on_authenticate(SoupMessage* message, SoupAuth* auth, gboolean retrying, gpointer data) {
  auto* self = static_cast<URLRequest*>(data);
  (void)retrying;
  // Each challenge counts (a refused answer may come back as a new challenge): past the limit
  // the challenge is not handled and libsoup ends the request with the refusal itself.
  if (++self->auth_challenges_ > 1 + kAuthRetries) {
    return FALSE;
  }
  bool proxy = soup_auth_is_for_proxy(auth);
  std::string host;
  int port = 0;
  // The message's URI names the target server, so a proxy's host and port have to come from the
  // challenge itself.
  if (proxy) {
    const char* authority = soup_auth_get_authority(auth);
    split_authority(authority != nullptr ? authority : "", host, port);
  } else {
    GUri* uri = soup_message_get_uri(message);
    host = g_uri_get_host(uri) != nullptr ? g_uri_get_host(uri) : "";
    port = g_uri_get_port(uri);
    // Without an explicit port the scheme's default is reported, 443 for https and 80 otherwise.
    if (port <= 0) {
      port = g_ascii_strcasecmp(g_uri_get_scheme(uri), "https") == 0 ? 443 : 80;
    }
  }
  const char* realm = soup_auth_get_realm(auth);
  // Scheme names are passed on in lower case, so "Basic" becomes "basic".
  gchar* scheme = g_ascii_strdown(soup_auth_get_scheme_name(auth), -1);
  // A counted reference for the lambda: the client may keep the callback and answer long after
  // this function has returned.
  CefRefPtr<URLRequest> request = self;
  CefRefPtr<URLRequestAuthCallback> callback =
      new URLRequestAuthCallback(auth, [request] { request->cancel_now(); });
  bool handled = self->client_->GetAuthCredentials(proxy, CefString(host), port,
                                                   CefString(realm != nullptr ? realm : ""), CefString(scheme),
                                                   callback.get());
  g_free(scheme);
  if (!handled) {
    // Declined: the request is cancelled (on a later turn, outside libsoup's signal).
    callback->Cancel();
  }
  // Handled here either way: libsoup waits, paused, for the callback's answer.
  return TRUE;
}

}  // namespace tavrin::engine
