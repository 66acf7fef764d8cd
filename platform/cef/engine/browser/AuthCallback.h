#pragma once
/// CefAuthCallback over a WebKitAuthenticationRequest: answered once, from any thread (the answer
/// is given on TID_UI). Unanswered when released: cancelled. A proxy challenge that goes without
/// a login has the network process restarted (see NetworkProcessRestart).

#include <webkit2/webkit2.h>

#include <atomic>

#include "include/cef_auth_callback.h"

namespace tavrin::engine {

class AuthCallback : public CefAuthCallback {
 public:
  explicit AuthCallback(WebKitAuthenticationRequest* request);
  ~AuthCallback() override;

  void Continue(const CefString& username, const CefString& password) override;
  void Cancel() override;

 private:
  static void answer(WebKitAuthenticationRequest* request, bool ok, const std::string& user,
                     const std::string& password);

  WebKitAuthenticationRequest* request_;
  std::atomic<bool> answered_{false};
  IMPLEMENT_REFCOUNTING(AuthCallback);
};

}  // namespace tavrin::engine
