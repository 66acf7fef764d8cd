#include "scheme/SchemeRegistrar.h"

namespace tavrin::engine {

bool SchemeRegistrar::AddCustomScheme(const CefString& scheme_name, int options) {
  std::string name = scheme_name.ToString();
  if (name.empty() || schemes_.count(name)) return false;
  schemes_[name] = options;
  return true;
}

void SchemeRegistrar::apply(WebKitWebContext* context) const {
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (auto& [name, options] : schemes_) {
    const char* scheme = name.c_str();
    if (options & CEF_SCHEME_OPTION_LOCAL) webkit_security_manager_register_uri_scheme_as_local(security, scheme);
    if (options & CEF_SCHEME_OPTION_DISPLAY_ISOLATED)
      webkit_security_manager_register_uri_scheme_as_display_isolated(security, scheme);
    if (options & CEF_SCHEME_OPTION_SECURE) webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    if (options & CEF_SCHEME_OPTION_CORS_ENABLED)
      webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
}

}  // namespace tavrin::engine
