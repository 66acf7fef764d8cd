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
    : request_(WEBKIT_AUTHENTICATION_REQUEST(g_object_ref(request))) {
  if (webkit_authentication_request_is_for_proxy(request))
    g_signal_connect(request_, "cancelled", G_CALLBACK(on_proxy_request_cancelled), nullptr);
}

AuthCallback::~AuthCallback() {
  if (!answered_.exchange(true)) answer(request_, Answer::kCancel, {}, {});
  WebKitAuthenticationRequest* request = request_;
  if (EngineThreads::instance().currently_on(TID_UI)) g_object_unref(request);
  else if (!post_function(TID_UI, [request]() { g_object_unref(request); })) g_object_unref(request);
}

void AuthCallback::Continue(const CefString& username, const CefString& password) {
  if (answered_.exchange(true)) return;
  answer(request_, Answer::kLogin, username.ToString(), password.ToString());
}

void AuthCallback::Cancel() {
  if (answered_.exchange(true)) return;
  answer(request_, Answer::kCancel, {}, {});
}

void AuthCallback::continue_without_credentials() {
  if (answered_.exchange(true)) return;
  answer(request_, Answer::kNoLogin, {}, {});
}

void AuthCallback::answer(WebKitAuthenticationRequest* request, Answer how, const std::string& user,
                          const std::string& password) {
  auto run = [request, how, user, password]() {
    // An empty login is no login to WebKit: it cancels the challenge without saying so. Going on
    // without credentials leaves libsoup's proxy login unanswered as well.
    bool no_login = how == Answer::kNoLogin || (how == Answer::kLogin && user.empty() && password.empty());
    if (no_login && webkit_authentication_request_is_for_proxy(request))
      NetworkProcessRestart::instance().proxy_login_refused();
    if (how == Answer::kLogin) {
      WebKitCredential* credential =
          webkit_credential_new(user.c_str(), password.c_str(), WEBKIT_CREDENTIAL_PERSISTENCE_NONE);
      webkit_authentication_request_authenticate(request, credential);
      webkit_credential_free(credential);
    } else if (how == Answer::kNoLogin) {
      webkit_authentication_request_authenticate(request, nullptr);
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
