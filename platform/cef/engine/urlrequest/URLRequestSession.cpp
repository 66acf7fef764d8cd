#include "urlrequest/URLRequestSession.h"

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

URLRequestSession::URLRequestSession()
    : session_(soup_session_new_with_options("proxy-resolver", g_proxy_resolver_get_default(),
                                             "timeout", kInactivityLimit, nullptr)) {
  // Cookies live in memory, per session; nothing of a request context is stored on disk.
  soup_session_add_feature_by_type(session_, SOUP_TYPE_COOKIE_JAR);
}

URLRequestSession::~URLRequestSession() {
  SoupSession* session = session_;
  // A libsoup session belongs to the thread it was made on, and is not released from inside
  // one of its own callbacks. When that thread is gone (shutdown) the session is left to the
  // end of the process.
  post_function(TID_FILE_USER_VISIBLE, [session] { g_object_unref(session); });
}

}  // namespace tavrin::engine
