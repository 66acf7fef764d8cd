#pragma once
/// The registrar of CefApp::OnRegisterCustomSchemes: collects the schemes, then maps their options
/// to WebKit's security manager.

#include <webkit2/webkit2.h>

#include "scheme/SchemeList.h"

namespace tavrin::engine {

class SchemeRegistrar : public SchemeList {
 public:
  /// Standard schemes have no WebKit counterpart (WebKit parses every URL the same way); local,
  /// display-isolated, secure and CORS-enabled map to the security manager's registrations.
  void apply(WebKitWebContext* context) const;
};

}  // namespace tavrin::engine
