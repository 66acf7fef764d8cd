#include "browser/AuthCallback.h"

#include <string>

#include "thread/EngineThreads.h"

namespace tavrin::engine {

AuthCallback::AuthCallback(WebKitAuthenticationRequest* request)
    : request_(WEBKIT_AUTHENTICATION_REQUEST(g_object_ref(request))) {}

AuthCallback::~AuthCallback() {
  if (!answered_.exchange(true)) answer(request_, false, {}, {});
  WebKitAuthenticationRequest* request = request_;
  if (EngineThreads::instance().currently_on(TID_UI)) g_object_unref(request);
  else if (!post_function(TID_UI, [request]() { g_object_unref(request); })) g_object_unref(request);
}

void AuthCallback::Continue(const CefString& username, const CefString& password) {
  if (answered_.exchange(true)) return;
  answer(request_, true, username.ToString(), password.ToString());
}

void AuthCallback::Cancel() {
  if (answered_.exchange(true)) return;
  answer(request_, false, {}, {});
}

void AuthCallback::answer(WebKitAuthenticationRequest* request, bool ok, const std::string& user,
                          const std::string& password) {
  auto run = [request, ok, user, password]() {
    if (ok) {
      WebKitCredential* credential =
          webkit_credential_new(user.c_str(), password.c_str(), WEBKIT_CREDENTIAL_PERSISTENCE_NONE);
      webkit_authentication_request_authenticate(request, credential);
      webkit_credential_free(credential);
    } else {
      webkit_authentication_request_cancel(request);
    }
    g_object_unref(request);
  };
  g_object_ref(request);
  if (EngineThreads::instance().currently_on(TID_UI)) run();
  else post_function(TID_UI, run);
}

}  // namespace tavrin::engine
