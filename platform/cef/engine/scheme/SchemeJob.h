#pragma once
/// One request of a custom scheme. WebKit hands it over on TID_UI; the handler's whole cycle runs on
/// TID_IO: (GetResourceRequestHandler → GetResourceHandler, else the factory's Create) → Open /
/// ProcessRequest (→ CefCallback::Continue) → GetResponseHeaders → Read / ReadResponse until
/// false; the answer (status, MIME type, headers, body) is finished on TID_UI. A request the
/// handler refuses or cancels fails as cancelled (ERR_ABORTED).

#include <webkit2/webkit2.h>

#include <atomic>
#include <string>

#include "browser/Browser.h"
#include "include/cef_resource_handler.h"
#include "net/Request.h"
#include "net/Response.h"

namespace tavrin::engine {

class SchemeJob : public CefBaseRefCounted {
 public:
  /// Starts serving `request` (TID_UI).
  static void start(WebKitURISchemeRequest* request);

  /// Engine callbacks (any thread): go on at `stage`, or cancel.
  enum Stage { kOpened, kHeaders, kReadAgain };
  void resume(Stage stage, int bytes = 0);
  void cancel();

 private:
  SchemeJob(WebKitURISchemeRequest* request, CefRefPtr<Browser> browser, CefRefPtr<Request> cef_request,
            std::string scheme, std::string host);
  ~SchemeJob() override;

  // TID_IO
  void io_create();
  void io_headers();
  void io_read();
  void io_fail();
  // TID_UI
  void ui_finish();
  void ui_fail();

  WebKitURISchemeRequest* request_;  // referenced; used and released on TID_UI
  CefRefPtr<Browser> browser_;
  CefRefPtr<Request> cef_request_;
  std::string scheme_, host_;
  CefRefPtr<CefResourceHandler> handler_;
  CefRefPtr<Response> response_;
  std::string body_;
  std::string buffer_;  // target of an asynchronous Read
  bool use_read_response_ = false;
  std::atomic<bool> finished_{false};
  IMPLEMENT_REFCOUNTING(SchemeJob);
};

}  // namespace tavrin::engine
