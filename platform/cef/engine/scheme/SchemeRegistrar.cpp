/*
 * Walks the collected schemes and makes one security manager registration for each mapped flag.
 */
#include "scheme/SchemeRegistrar.h"

namespace tavrin::engine {

void SchemeRegistrar::apply(WebKitWebContext* context) const {
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (auto& [name, options] : schemes()) {
    const char* scheme = name.c_str();
    // The flags are tested independently: a scheme with local and secure set is registered in both
    // ways, one with no mapped flag in none.
    if (options & CEF_SCHEME_OPTION_LOCAL) webkit_security_manager_register_uri_scheme_as_local(security, scheme);
    if (options & CEF_SCHEME_OPTION_DISPLAY_ISOLATED)
      webkit_security_manager_register_uri_scheme_as_display_isolated(security, scheme);
    if (options & CEF_SCHEME_OPTION_SECURE) webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    if (options & CEF_SCHEME_OPTION_CORS_ENABLED)
      webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
}

}  // namespace tavrin::engine
