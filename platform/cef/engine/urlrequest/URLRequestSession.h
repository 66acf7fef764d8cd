#pragma once
/// The libsoup session of one request context: its own cookie jar, no cache, the system proxy
/// resolver (GIO's default: the desktop's proxy settings or http_proxy / https_proxy / no_proxy
/// from the environment) and a 60 s limit on network inactivity, so that no request waits forever.

#include <libsoup/soup.h>

#include <memory>

#include "include/cef_request_context.h"

namespace tavrin::engine {

class URLRequestSession {
 public:
  /// Seconds without network progress after which a request fails.
  static constexpr unsigned kInactivityLimit = 60;

  /// The session of `context` (nullptr: the global context). Requests of one context share it
  /// while any of its request objects is alive; a context whose request objects are all gone
  /// starts a new session (new cookies) with its next request. TID_FILE_USER_VISIBLE.
  static std::shared_ptr<URLRequestSession> of(CefRefPtr<CefRequestContext> context);

  /// Initialises the GObject types that a session and its requests use, on the calling thread.
  /// Run on the main thread before any other thread starts: two threads that first meet these
  /// types at the same moment can deadlock inside GLib's type system (one holds the class lock
  /// while it waits for a type the other is registering, which waits for that lock).
  static void prepare_types();

  URLRequestSession();
  /// Releases the SoupSession on a later turn of TID_FILE_USER_VISIBLE (any thread).
  ~URLRequestSession();
  URLRequestSession(const URLRequestSession&) = delete;
  URLRequestSession& operator=(const URLRequestSession&) = delete;

  /// The session; use on TID_FILE_USER_VISIBLE only.
  SoupSession* session() const { return session_; }

 private:
  SoupSession* session_;
};

}  // namespace tavrin::engine
