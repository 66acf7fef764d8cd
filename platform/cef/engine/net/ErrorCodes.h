#pragma once
/// The load-error rule: a GLib/WebKit error becomes a cef_errorcode_t.
///
/// | error | code |
/// |---|---|
/// | WebKit network error "cancelled", policy "frame load interrupted", G_IO_ERROR_CANCELLED | ERR_ABORTED (-3) |
/// | G_IO_ERROR_CONNECTION_REFUSED | ERR_CONNECTION_REFUSED (-102) |
/// | G_IO_ERROR_TIMED_OUT | ERR_CONNECTION_TIMED_OUT (-118) |
/// | G_IO_ERROR_HOST_NOT_FOUND, any G_RESOLVER_ERROR | ERR_NAME_NOT_RESOLVED (-105) |
/// | G_IO_ERROR_NETWORK_UNREACHABLE / HOST_UNREACHABLE | ERR_ADDRESS_UNREACHABLE (-109) |
/// | G_IO_ERROR_CONNECTION_CLOSED / BROKEN_PIPE | ERR_CONNECTION_CLOSED (-100) |
/// | G_IO_ERROR_PROXY_* | ERR_PROXY_CONNECTION_FAILED (-130) |
/// | G_IO_ERROR_NOT_FOUND, WebKit "file does not exist" | ERR_FILE_NOT_FOUND (-6) |
/// | G_IO_ERROR_PERMISSION_DENIED | ERR_ACCESS_DENIED (-10) |
/// | G_TLS_ERROR_BAD_CERTIFICATE (and TLS errors of a load) | ERR_CERT_INVALID (-207) |
/// | other G_TLS_ERROR | ERR_SSL_PROTOCOL_ERROR (-107) |
/// | WebKit "unknown protocol", policy "cannot show URI" | ERR_UNKNOWN_URL_SCHEME (-302) |
/// | WebKit policy "restricted port" | ERR_UNSAFE_PORT (-312) |
/// | WebKit network "transport" | ERR_CONNECTION_FAILED (-104) |
/// | anything else | ERR_FAILED (-2) |

#include <glib.h>

#include "include/internal/cef_types.h"

namespace tavrin::engine {

/// WebKit's error domains, passed in so that this rule needs no WebKit header.
struct WebKitErrorDomains {
  GQuark network = 0;
  GQuark policy = 0;
};

/// The code of `error` (nullptr: ERR_FAILED).
cef_errorcode_t error_code_for(const GError* error, const WebKitErrorDomains& webkit);

}  // namespace tavrin::engine
