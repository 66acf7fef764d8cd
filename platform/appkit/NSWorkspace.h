#pragma once

#include <memory>

#include "appkit/NSObject.h"
#include "appkit/NSURL.h"

/// NSWorkspace: hands URLs to the user's default applications (the desktop's default handler of
/// the URL's scheme, e.g. the default web browser for http and https).
class NSWorkspace : public NSObject {
 public:
  /// The one workspace object.
  static NSWorkspace* sharedWorkspace();
  /// openURL: starts the default handler of the URL's scheme with the URL; true when it was
  /// started. False for nullptr, a relative URL or a scheme without a handler. Main thread.
  bool openURL(const std::shared_ptr<NSURL>& url);
};
