#pragma once
/// The registrar of CefApp::OnRegisterCustomSchemes: collects the schemes, then maps their options
/// to WebKit's security manager.

#include <webkit2/webkit2.h>

#include <map>
#include <string>

#include "include/cef_scheme.h"

namespace tavrin::engine {

class SchemeRegistrar : public CefSchemeRegistrar {
 public:
  bool AddCustomScheme(const CefString& scheme_name, int options) override;

  /// Standard schemes have no WebKit counterpart (WebKit parses every URL the same way); local,
  /// display-isolated, secure and CORS-enabled map to the security manager's registrations.
  void apply(WebKitWebContext* context) const;

 private:
  std::map<std::string, int> schemes_;
};

}  // namespace tavrin::engine
