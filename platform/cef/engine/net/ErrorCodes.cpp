/*
 * Translates a GLib or WebKit error into a CEF load-error code. The error's domain is matched
 * first and its code only within that domain, because the numbers are not unique across domains.
 * Whatever finds no match becomes ERR_FAILED.
 */
#include "net/ErrorCodes.h"

#include <gio/gio.h>

namespace tavrin::engine {

namespace {
// WebKit's codes (WebKitError.h), stable across its releases.
constexpr int kPolicyCannotShowUri = 101;
constexpr int kPolicyFrameLoadInterrupted = 102;
constexpr int kPolicyRestrictedPort = 103;
constexpr int kNetworkTransport = 300;
constexpr int kNetworkUnknownProtocol = 301;
constexpr int kNetworkCancelled = 302;
constexpr int kNetworkFileDoesNotExist = 303;

// Meant for codes of the G_IO_ERROR domain only. Several causes can share one result: all four
// proxy errors give ERR_PROXY_CONNECTION_FAILED.
cef_errorcode_t io_error_code(int code) {
  switch (code) {
    case G_IO_ERROR_CANCELLED: return ERR_ABORTED;
    case G_IO_ERROR_CONNECTION_REFUSED: return ERR_CONNECTION_REFUSED;
    case G_IO_ERROR_TIMED_OUT: return ERR_CONNECTION_TIMED_OUT;
    case G_IO_ERROR_HOST_NOT_FOUND: return ERR_NAME_NOT_RESOLVED;
    case G_IO_ERROR_NETWORK_UNREACHABLE:
    case G_IO_ERROR_HOST_UNREACHABLE: return ERR_ADDRESS_UNREACHABLE;
    // Adding a case for CONNECTION_CLOSED would not compile, as it would repeat this label's
    // value.
    case G_IO_ERROR_BROKEN_PIPE: return ERR_CONNECTION_CLOSED;  // same code as CONNECTION_CLOSED
    case G_IO_ERROR_PROXY_FAILED:
    case G_IO_ERROR_PROXY_AUTH_FAILED:
    case G_IO_ERROR_PROXY_NEED_AUTH:
    case G_IO_ERROR_PROXY_NOT_ALLOWED: return ERR_PROXY_CONNECTION_FAILED;
    case G_IO_ERROR_NOT_FOUND: return ERR_FILE_NOT_FOUND;
    case G_IO_ERROR_PERMISSION_DENIED: return ERR_ACCESS_DENIED;
    default: return ERR_FAILED;
  }
}
}  // namespace

// For example, code 102 in the policy domain is an interrupted load and gives ERR_ABORTED, while
// 102 in the network domain matches no case there and gives ERR_FAILED.
cef_errorcode_t error_code_for(const GError* error, const WebKitErrorDomains& webkit) {
  if (!error) return ERR_FAILED;
  if (error->domain == G_IO_ERROR) return io_error_code(error->code);
  if (error->domain == G_RESOLVER_ERROR) return ERR_NAME_NOT_RESOLVED;
  if (error->domain == G_TLS_ERROR)
    return error->code == G_TLS_ERROR_BAD_CERTIFICATE ? ERR_CERT_INVALID : ERR_SSL_PROTOCOL_ERROR;
  // A zero quark means that the caller gave no such domain, so the comparison is skipped.
  if (webkit.network && error->domain == webkit.network) {
    switch (error->code) {
      case kNetworkCancelled: return ERR_ABORTED;
      case kNetworkTransport: return ERR_CONNECTION_FAILED;
      case kNetworkUnknownProtocol: return ERR_UNKNOWN_URL_SCHEME;
      case kNetworkFileDoesNotExist: return ERR_FILE_NOT_FOUND;
      default: return ERR_FAILED;
    }
  }
  if (webkit.policy && error->domain == webkit.policy) {
    switch (error->code) {
      case kPolicyFrameLoadInterrupted: return ERR_ABORTED;
      case kPolicyCannotShowUri: return ERR_UNKNOWN_URL_SCHEME;
      case kPolicyRestrictedPort: return ERR_UNSAFE_PORT;
      default: return ERR_FAILED;
    }
  }
  return ERR_FAILED;
}

}  // namespace tavrin::engine
