#pragma once
/// CefAuthCallback: answers a request for credentials.

#include "include/cef_base.h"
#include "include/cef_string.h"

class CefAuthCallback : public virtual CefBaseRefCounted {
 public:
  /// Goes on with these credentials (any thread).
  virtual void Continue(const CefString& username, const CefString& password) = 0;
  /// Cancels the authentication: the request fails (any thread).
  virtual void Cancel() = 0;
};
