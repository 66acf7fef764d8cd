#pragma once
/// CefResourceRequestHandler: per-request handling (TID_IO).

#include "include/cef_base.h"
#include "include/cef_browser.h"
#include "include/cef_request.h"
#include "include/cef_resource_handler.h"

class CefResourceRequestHandler : public virtual CefBaseRefCounted {
 public:
  /// A handler that answers the request itself; nullptr (default): the normal handling (for a
  /// custom scheme, its registered factory).
  virtual CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                           CefRefPtr<CefRequest> request) {
    (void)browser, (void)frame, (void)request;
    return nullptr;
  }
};
