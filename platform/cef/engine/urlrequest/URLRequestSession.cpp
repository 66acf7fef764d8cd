#include "urlrequest/URLRequestSession.h"

#include <gio/gunixsocketaddress.h>

#include <map>
#include <mutex>

#include "context/RequestContext.h"
#include "thread/EngineThreads.h"

namespace tavrin::engine {

namespace {

std::mutex table_mutex;
// Keyed by the context object; a live session keeps its context alive through its requests,
// which hold the context, so a key is never reused while its entry is alive.
std::map<const void*, std::weak_ptr<URLRequestSession>> table;

// A session with the options of every request context's.
SoupSession* new_session() {
  SoupSession* session = soup_session_new_with_options("proxy-resolver", g_proxy_resolver_get_default(), "timeout",
                                                       URLRequestSession::kInactivityLimit, nullptr);
  // Cookies live in memory, per session; nothing of a request context is stored on disk.
  soup_session_add_feature_by_type(session, SOUP_TYPE_COOKIE_JAR);
  return session;
}

}  // namespace

std::shared_ptr<URLRequestSession> URLRequestSession::of(CefRefPtr<CefRequestContext> context) {
  CefRefPtr<CefRequestContext> owner = context;
  if (!owner || owner->IsGlobal()) {
    owner = RequestContext::global();
  }
  std::lock_guard<std::mutex> lock(table_mutex);
  for (auto it = table.begin(); it != table.end();) {
    it = it->second.expired() ? table.erase(it) : std::next(it);
  }
  std::weak_ptr<URLRequestSession>& entry = table[owner.get()];
  std::shared_ptr<URLRequestSession> session = entry.lock();
  if (!session) {
    session = std::make_shared<URLRequestSession>();
    entry = session;
  }
  return session;
}

void URLRequestSession::prepare_types() {
  // The classes a session, its connections and the desktop's bus clients (GDBus, on threads of
  // their own) initialise on first use; each class ref also initialises its parents and interfaces.
  const GType types[] = {
      SOUP_TYPE_SESSION,          SOUP_TYPE_MESSAGE,          SOUP_TYPE_COOKIE_JAR,
      SOUP_TYPE_AUTH_BASIC,       SOUP_TYPE_AUTH_DIGEST,      SOUP_TYPE_AUTH_NTLM,
      G_TYPE_INET_ADDRESS,        G_TYPE_INET_SOCKET_ADDRESS, G_TYPE_UNIX_SOCKET_ADDRESS,
      G_TYPE_NETWORK_ADDRESS,     G_TYPE_NETWORK_SERVICE,     G_TYPE_PROXY_ADDRESS,
      G_TYPE_SOCKET,              G_TYPE_SOCKET_CLIENT,       G_TYPE_SOCKET_CONNECTION,
      G_TYPE_TCP_CONNECTION,      G_TYPE_CANCELLABLE,         G_TYPE_TASK,
      G_TYPE_MEMORY_INPUT_STREAM, G_TYPE_BUFFERED_INPUT_STREAM,
  };
  for (GType type : types) {
    g_type_class_unref(g_type_class_ref(type));
  }
  // The resolver and the proxy resolver load GIO's modules and register their own types; a session
  // made and dropped here runs the rest of a session's set-up once.
  g_object_unref(g_resolver_get_default());
  g_object_unref(new_session());
}

URLRequestSession::URLRequestSession() : session_(new_session()) {}

URLRequestSession::~URLRequestSession() {
  SoupSession* session = session_;
  // A libsoup session belongs to the thread it was made on, and is not released from inside
  // one of its own callbacks. When that thread is gone (shutdown) the session is left to the
  // end of the process.
  post_function(TID_FILE_USER_VISIBLE, [session] { g_object_unref(session); });
}

}  // namespace tavrin::engine
