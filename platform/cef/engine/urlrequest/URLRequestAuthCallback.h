#pragma once
/// CefAuthCallback over a libsoup SoupAuth of a URL request: answered once, from any thread (the
/// answer is given on TID_FILE_USER_VISIBLE). Cancel() and a callback released without an answer
/// cancel the request.

#include <libsoup/soup.h>

#include <atomic>
#include <functional>

#include "include/cef_auth_callback.h"

namespace tavrin::engine {

class URLRequestAuthCallback : public CefAuthCallback {
 public:
  /// `decline` runs on TID_FILE_USER_VISIBLE when the answer is Cancel (or none).
  URLRequestAuthCallback(SoupAuth* auth, std::function<void()> decline);
  ~URLRequestAuthCallback() override;

  void Continue(const CefString& username, const CefString& password) override;
  void Cancel() override;

 private:
  SoupAuth* auth_;
  std::function<void()> decline_;
  std::atomic<bool> answered_{false};
  IMPLEMENT_REFCOUNTING(URLRequestAuthCallback);
};

}  // namespace tavrin::engine
