/*
 * Turns one WebKit scheme request into a CEF request, drives a resource handler through it and
 * hands the collected answer back to WebKit. Control starts on TID_UI, moves to TID_IO for the
 * handler calls and returns to TID_UI for the finish. Handler callbacks re-enter through resume()
 * or cancel(), which post to TID_IO, so the job's stages never overlap. The whole body is gathered
 * in memory before WebKit sees any of it. The finished_ flag lets exactly one of success and
 * failure through.
 */
#include "scheme/SchemeJob.h"

#include <libsoup/soup.h>

#include "scheme/ResourceTypeRule.h"
#include "scheme/SchemeHandlers.h"
#include "thread/EngineThreads.h"

namespace tavrin::engine {

namespace {
constexpr int kChunk = 64 * 1024;
uint64 g_next_id = 1;  // TID_UI only

// CefCallback / CefResourceReadCallback of one stage: the first answer counts.
class JobCallback : public CefCallback, public CefResourceReadCallback {
 public:
  JobCallback(CefRefPtr<SchemeJob> job, SchemeJob::Stage stage) : job_(job), stage_(stage) {}
  void Continue() override {
    // The atomic exchange lets one answer pass even if Continue and Cancel race on different
    // threads; a second call does nothing.
    if (!used_.exchange(true)) job_->resume(stage_);
  }
  void Continue(int bytes_read) override {
    if (!used_.exchange(true)) job_->resume(stage_, bytes_read);
  }
  void Cancel() override {
    if (!used_.exchange(true)) job_->cancel();
  }

 private:
  // This reference keeps the job alive for as long as the handler holds on to the callback.
  CefRefPtr<SchemeJob> job_;
  SchemeJob::Stage stage_;
  std::atomic<bool> used_{false};
  IMPLEMENT_REFCOUNTING(JobCallback);
};

}  // namespace

void SchemeJob::start(WebKitURISchemeRequest* request) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  std::string url = uri ? uri : "";
  std::string host, path;
  // A URL that does not parse leaves host and path empty, so only a factory registered for the
  // empty domain can match.
  if (GUri* parsed = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr)) {
    host = g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
    path = g_uri_get_path(parsed) ? g_uri_get_path(parsed) : "";
    g_uri_unref(parsed);
  }
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  CefRefPtr<Browser> browser = view ? Browser::from_view(view) : nullptr;

  CefRefPtr<Request> cef_request = new Request();
  cef_request->SetURL(CefString(url));
  if (const char* method = webkit_uri_scheme_request_get_http_method(request)) cef_request->SetMethod(CefString(method));
  CefRequest::HeaderMap headers;
  if (SoupMessageHeaders* soup = webkit_uri_scheme_request_get_http_headers(request)) {
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, soup);
    const char *name = nullptr, *value = nullptr;
    while (soup_message_headers_iter_next(&iter, &name, &value)) headers.emplace(CefString(name), CefString(value));
  }
  cef_request->SetHeaderMap(headers);
  // Without a browser this is false, so a text/html request is then typed as a subframe.
  bool main_navigation = browser && browser->main_navigation_url() == url;
  cef_request->set_resource_type(
      resource_type_for(cef_request->GetHeaderByName("Accept").ToString(), path, main_navigation));
  cef_request->set_identifier(g_next_id++);
  // Frozen only after the type and identifier are in place, before any handler can see the
  // request.
  cef_request->set_read_only();

  CefRefPtr<SchemeJob> job = new SchemeJob(request, browser, cef_request, webkit_uri_scheme_request_get_scheme(request), host);
  // If the post is refused, no TID_IO step will ever run, so the request is failed right here and
  // WebKit is not left waiting.
  if (!post_function(TID_IO, [job]() { job->io_create(); })) job->ui_fail();
}

// Takes its own reference on the WebKit request, because the answer comes long after WebKit's
// callback has returned.
SchemeJob::SchemeJob(WebKitURISchemeRequest* request, CefRefPtr<Browser> browser, CefRefPtr<Request> cef_request,
                     std::string scheme, std::string host)
    : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))),
      browser_(browser),
      cef_request_(cef_request),
      scheme_(std::move(scheme)),
      host_(std::move(host)),
      response_(new Response()) {}

// The last reference may drop on any thread, for example with a callback the handler releases
// late, so the WebKit request is handed to TID_UI for its unref. The pointer is copied first since
// the job is gone when the task runs.
SchemeJob::~SchemeJob() {
  WebKitURISchemeRequest* request = request_;
  if (EngineThreads::instance().currently_on(TID_UI)) g_object_unref(request);
  else post_function(TID_UI, [request]() { g_object_unref(request); });
}

void SchemeJob::io_create() {
  CefRefPtr<CefFrame> frame = browser_ ? browser_->GetMainFrame() : nullptr;
  CefRefPtr<CefClient> client = browser_ ? browser_->GetClient() : nullptr;
  CefRefPtr<CefRequestHandler> rh = client ? client->GetRequestHandler() : nullptr;
  if (rh) {
    bool disable_default = false;
    bool navigation = cef_request_->GetResourceType() == RT_MAIN_FRAME || cef_request_->GetResourceType() == RT_SUB_FRAME;
    CefRefPtr<CefResourceRequestHandler> rrh =
        rh->GetResourceRequestHandler(browser_.get(), frame, cef_request_.get(), navigation, false, CefString(), disable_default);
    // The client's own handler takes precedence; the registered factory is asked only when this
    // yields none.
    if (rrh) handler_ = rrh->GetResourceHandler(browser_.get(), frame, cef_request_.get());
  }
  if (!handler_) {
    CefRefPtr<CefSchemeHandlerFactory> factory = SchemeHandlers::instance().find(scheme_, host_);
    if (factory) handler_ = factory->Create(browser_.get(), frame, CefString(scheme_), cef_request_.get());
  }
  if (!handler_) return io_fail();

  bool handle_request = false;
  // The stage tells resume() where to go on: both kOpened and kHeaders lead to io_headers(),
  // kReadAgain to the read loop.
  CefRefPtr<JobCallback> opened = new JobCallback(this, kOpened);
  if (handler_->Open(cef_request_.get(), handle_request, opened.get())) {
    if (handle_request) io_headers();  // else: wait for opened->Continue()
    return;
  }
  // Open returning false with handle_request true is an outright refusal, while false with false
  // means that the older method should be tried.
  if (handle_request) return io_fail();
  // Open is not implemented: the ProcessRequest cycle.
  CefRefPtr<JobCallback> processed = new JobCallback(this, kHeaders);
  if (!handler_->ProcessRequest(cef_request_.get(), processed.get())) {
    processed->Cancel();
    return;
  }
}

void SchemeJob::resume(Stage stage, int bytes) {
  CefRefPtr<SchemeJob> self(this);
  // Posting even when already on TID_IO keeps a Continue() made inside Open or Read from
  // re-entering the handler before that call has returned.
  post_function(TID_IO, [self, stage, bytes]() {
    if (self->finished_) return;
    // Only Read delivers its bytes through the callback. With ReadResponse the callback just
    // signals that data is ready, and io_read() calls it again to fetch them.
    if (stage == kReadAgain && !self->use_read_response_) {
      // An asynchronous Read completed into buffer_.
      if (bytes <= 0) return self->ui_finish();
      self->body_.append(self->buffer_.data(), static_cast<size_t>(bytes));
    }
    if (stage == kReadAgain) self->io_read();
    else self->io_headers();
  });
}

void SchemeJob::cancel() {
  CefRefPtr<SchemeJob> self(this);
  post_function(TID_IO, [self]() { self->io_fail(); });
}

void SchemeJob::io_headers() {
  if (finished_) return;
  int64 length = -1;
  CefString redirect;
  // Redirects are not followed: WebKit's scheme answers carry no redirect.
  handler_->GetResponseHeaders(response_.get(), length, redirect);
  // The length is only a hint for reserving memory. An unknown length (-1) or one of 2 GiB and
  // more is skipped, and the body still grows as needed.
  if (length > 0 && length < (int64{1} << 31)) body_.reserve(static_cast<size_t>(length));
  io_read();
}

void SchemeJob::io_read() {
  while (!finished_) {
    // The buffer is a member because an asynchronous Read writes into it after this function has
    // returned; it is not touched again until resume() has taken the bytes.
    buffer_.assign(kChunk, '\0');
    int bytes_read = 0;
    if (!use_read_response_) {
      CefRefPtr<JobCallback> cb = new JobCallback(this, kReadAgain);
      bool more = handler_->Read(buffer_.data(), kChunk, bytes_read, cb.get());
      if (more && bytes_read > 0) {
        body_.append(buffer_.data(), static_cast<size_t>(bytes_read));
        continue;
      }
      if (more) return;  // bytes_read 0: wait for cb->Continue(n)
      // False with -2 still in bytes_read switches the job to ReadResponse for good; false with
      // another value, such as 0, is the end of the body.
      if (bytes_read != -2) return ui_finish();
      use_read_response_ = true;  // Read is not implemented
    }
    CefRefPtr<JobCallback> cb = new JobCallback(this, kReadAgain);
    bytes_read = 0;
    bool more = handler_->ReadResponse(buffer_.data(), kChunk, bytes_read, cb.get());
    if (!more) return ui_finish();
    if (bytes_read <= 0) return;  // wait for cb->Continue()
    // The count is clamped to the buffer: a handler reporting 70000 bytes adds 65536.
    body_.append(buffer_.data(), static_cast<size_t>(std::min(bytes_read, kChunk)));
  }
}

void SchemeJob::io_fail() {
  if (finished_) return;
  // The handler is told first, while finished_ is still unset; ui_fail() then sets it and later
  // stages return early.
  if (handler_) handler_->Cancel();
  ui_fail();
}

void SchemeJob::ui_finish() {
  // Claimed on the calling thread, before posting, so no later TID_IO step can touch body_ while
  // the task below moves it out.
  if (finished_.exchange(true)) return;
  response_->set_read_only();
  CefRefPtr<SchemeJob> self(this);
  post_function(TID_UI, [self]() {
    // The body moves to the heap and GBytes owns it from here; the free function deletes it once
    // the last reference to the bytes is gone.
    std::string* body = new std::string(std::move(self->body_));
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer p) { delete static_cast<std::string*>(p); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* answer = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    int status = self->response_->GetStatus();
    std::string status_text = self->response_->GetStatusText().ToString();
    // A handler that sets no status (0) is answered as 200.
    webkit_uri_scheme_response_set_status(answer, status > 0 ? static_cast<guint>(status) : 200,
                                          status_text.empty() ? nullptr : status_text.c_str());
    std::string mime = self->response_->GetMimeType().ToString();
    std::string charset = self->response_->GetCharset().ToString();
    if (!mime.empty()) {
      // For example "text/html" with charset "utf-8" becomes "text/html; charset=utf-8".
      if (!charset.empty()) mime += "; charset=" + charset;
      webkit_uri_scheme_response_set_content_type(answer, mime.c_str());
    }
    CefResponse::HeaderMap headers;
    self->response_->GetHeaderMap(headers);
    SoupMessageHeaders* soup = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (auto& [name, value] : headers)
      soup_message_headers_append(soup, name.ToString().c_str(), value.ToString().c_str());
    // Replaces a Content-Type among the handler's headers, so that the header agrees with the type
    // set above.
    if (!mime.empty()) soup_message_headers_replace(soup, "Content-Type", mime.c_str());
    // The answer takes ownership of the headers, which is why they are not released below.
    webkit_uri_scheme_response_set_http_headers(answer, soup);
    webkit_uri_scheme_request_finish_with_response(self->request_, answer);
    g_object_unref(answer);
    g_object_unref(stream);
    g_bytes_unref(bytes);
  });
}

void SchemeJob::ui_fail() {
  if (finished_.exchange(true)) return;
  CefRefPtr<SchemeJob> self(this);
  auto fail = [self]() {
    GError* error = g_error_new_literal(WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, "The request was cancelled");
    webkit_uri_scheme_request_finish_error(self->request_, error);
    g_error_free(error);
  };
  // Runs directly on TID_UI, which also covers the case where start() could not post.
  if (EngineThreads::instance().currently_on(TID_UI)) fail();
  else post_function(TID_UI, fail);
}

}  // namespace tavrin::engine
