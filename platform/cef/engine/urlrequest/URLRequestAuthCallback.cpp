#include "urlrequest/URLRequestAuthCallback.h"

#include <string>

#include "thread/EngineThreads.h"

namespace tavrin::engine {

URLRequestAuthCallback::URLRequestAuthCallback(SoupAuth* auth, std::function<void()> decline)
    : auth_(SOUP_AUTH(g_object_ref(auth))), decline_(std::move(decline)) {}

URLRequestAuthCallback::~URLRequestAuthCallback() {
  if (!answered_.exchange(true)) {
    post_function(TID_FILE_USER_VISIBLE, decline_);
  }
  SoupAuth* auth = auth_;
  if (!post_function(TID_FILE_USER_VISIBLE, [auth] { g_object_unref(auth); })) {
    g_object_unref(auth);
  }
}

void URLRequestAuthCallback::Continue(const CefString& username, const CefString& password) {
  if (answered_.exchange(true)) {
    return;
  }
  SoupAuth* auth = SOUP_AUTH(g_object_ref(auth_));
  std::string user = username.ToString();
  std::string pass = password.ToString();
  // Always on a later turn: libsoup resumes the paused message once the auth is answered, which
  // must not happen inside its own authenticate signal.
  post_function(TID_FILE_USER_VISIBLE, [auth, user, pass]() mutable {
    if (!soup_auth_is_cancelled(auth)) {
      soup_auth_authenticate(auth, user.c_str(), pass.c_str());
    }
    g_object_unref(auth);
    std::fill(pass.begin(), pass.end(), '\0');
  });
}

void URLRequestAuthCallback::Cancel() {
  if (!answered_.exchange(true)) {
    post_function(TID_FILE_USER_VISIBLE, decline_);
  }
}

}  // namespace tavrin::engine
