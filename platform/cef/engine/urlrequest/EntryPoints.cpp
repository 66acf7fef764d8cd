// The framework's entry points for URL requests.
#include "adapter/EntryPoints.h"
#include "urlrequest/URLRequest.h"

CefRefPtr<CefURLRequest> cef_urlrequest_create(CefRefPtr<CefRequest> request, CefRefPtr<CefURLRequestClient> client,
                                               CefRefPtr<CefRequestContext> request_context) {
  // No exception may cross into the program.
  try {
    return tavrin::engine::URLRequest::Create(request, client, request_context);
  } catch (...) {
    return nullptr;
  }
}
