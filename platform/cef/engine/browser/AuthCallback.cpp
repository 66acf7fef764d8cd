#include "browser/AuthCallback.h"

#include <string>

#include "net/NetworkProcessRestart.h"
#include "thread/EngineThreads.h"

namespace tavrin::engine {

namespace {
// WebKit cancels a proxy request itself too when its load is stopped; either way that proxy is
// not asked for again in this network process.
void on_proxy_request_cancelled(WebKitAuthenticationRequest*, gpointer) {
  NetworkProcessRestart::instance().proxy_login_refused();
}
}  // namespace

AuthCallback::AuthCallback(WebKitAuthenticationRequest* request)
    : request_(WEBKIT_AUTHENTICATION_REQUEST(g_object_ref(request))),
      for_proxy_(webkit_authentication_request_is_for_proxy(request)) {
  if (for_proxy_) g_signal_connect(request_, "cancelled", G_CALLBACK(on_proxy_request_cancelled), nullptr);
}

AuthCallback::~AuthCallback() {
  if (!answered_.exchange(true)) answer(request_, false, false, {}, {});
  WebKitAuthenticationRequest* request = request_;
  if (EngineThreads::instance().currently_on(TID_UI)) g_object_unref(request);
  else if (!post_function(TID_UI, [request]() { g_object_unref(request); })) g_object_unref(request);
}

void AuthCallback::Continue(const CefString& username, const CefString& password) {
  if (answered_.exchange(true)) return;
  answer(request_, for_proxy_, true, username.ToString(), password.ToString());
}

void AuthCallback::Cancel() {
  if (answered_.exchange(true)) return;
  answer(request_, false, false, {}, {});
}

void AuthCallback::answer(WebKitAuthenticationRequest* request, bool for_proxy, bool ok, const std::string& user,
                          const std::string& password) {
  auto run = [request, for_proxy, ok, user, password]() {
    // An empty login is no login to WebKit: it cancels the challenge without saying so.
    if (ok && for_proxy && user.empty() && password.empty()) NetworkProcessRestart::instance().proxy_login_refused();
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
