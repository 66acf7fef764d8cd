#pragma once
/// The scheme handler side of the page tests: a handler that answers a page from memory, and the
/// factory that makes one per request.

#include <algorithm>
#include <cstring>
#include <string>

#include "include/cef_resource_handler.h"
#include "include/cef_scheme.h"

namespace tavrin::test {

/// Answers 200 text/html with `body`, which the derived handler's ProcessRequest sets (IO thread).
/// The derived handler adds the reference count.
class HtmlBodyHandler : public CefResourceHandler {
 public:
  void GetResponseHeaders(CefRefPtr<CefResponse> response, int64& length, CefString&) override {
    response->SetStatus(200);
    response->SetMimeType("text/html");
    length = static_cast<int64>(body.size());
  }
  bool ReadResponse(void* out, int size, int& read, CefRefPtr<CefCallback>) override {
    read = static_cast<int>(std::min<size_t>(static_cast<size_t>(size), body.size() - offset_));
    std::memcpy(out, body.data() + offset_, static_cast<size_t>(read));
    offset_ += static_cast<size_t>(read);
    return read > 0;
  }

 protected:
  std::string body;

 private:
  size_t offset_ = 0;
};

/// Makes a new `Handler` for every request.
template <class Handler>
class HandlerFactory : public CefSchemeHandlerFactory {
 public:
  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&,
                                       CefRefPtr<CefRequest>) override {
    return new Handler();
  }
  IMPLEMENT_REFCOUNTING(HandlerFactory);
};

}  // namespace tavrin::test
