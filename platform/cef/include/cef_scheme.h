#pragma once
/// Custom schemes: their registration and the factory of their request handlers.

#include "include/cef_base.h"
#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/cef_request.h"
#include "include/cef_resource_handler.h"

/// Registers custom schemes during CefApp::OnRegisterCustomSchemes (scoped; not kept).
class CefSchemeRegistrar : public CefBaseScoped {
 public:
  /// Registers `scheme_name` with cef_scheme_options_t flags; false when it is already registered.
  virtual bool AddCustomScheme(const CefString& scheme_name, int options) = 0;
};

/// Makes a CefResourceHandler per request of its scheme (called on TID_IO).
class CefSchemeHandlerFactory : public virtual CefBaseRefCounted {
 public:
  /// A handler for `request`, or nullptr to let the request fail.
  virtual CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                               const CefString& scheme_name, CefRefPtr<CefRequest> request) = 0;
};

/// Registers `factory` for `scheme_name` (domain: empty for every host). Browser process.
bool CefRegisterSchemeHandlerFactory(const CefString& scheme_name, const CefString& domain_name,
                                     CefRefPtr<CefSchemeHandlerFactory> factory);
/// Removes every registered factory.
bool CefClearSchemeHandlerFactories();
