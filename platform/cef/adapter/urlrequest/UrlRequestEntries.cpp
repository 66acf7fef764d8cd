// The program-side C++ API of URL requests.
#include "adapter/EntryTable.h"

CefRefPtr<CefURLRequest> CefURLRequest::Create(CefRefPtr<CefRequest> request, CefRefPtr<CefURLRequestClient> client,
                                               CefRefPtr<CefRequestContext> request_context) {
  return TAVRIN_CEF_CALL(cef_urlrequest_create, request, client, request_context);
}
