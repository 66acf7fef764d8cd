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
  /// Engine side: a challenge the client does not answer. The load goes on without credentials,
  /// so the view shows the server's (or proxy's) own answer, e.g. its 401 page, instead of ending
  /// as cancelled with nothing shown.
  void continue_without_credentials();

 private:
  enum class Answer { kLogin, kNoLogin, kCancel };
  static void answer(WebKitAuthenticationRequest* request, Answer how, const std::string& user,
                     const std::string& password);

  WebKitAuthenticationRequest* request_;
  std::atomic<bool> answered_{false};
  IMPLEMENT_REFCOUNTING(AuthCallback);
};

}  // namespace tavrin::engine
