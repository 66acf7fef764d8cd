#pragma once

#include <memory>
#include <string>

#include "appkit/NSObject.h"
#include "appkit/NSString.h"

/// NSURL: a URL reference (absolute or relative) that parses as RFC 3986.
class NSURL : public NSObject {
 public:
  /// URLWithString: nullptr for nullptr or a text that is not a URL (spaces, bad escapes, ...).
  static std::shared_ptr<NSURL> URLWithString(const std::shared_ptr<NSString>& text);
  /// The same from UTF-8.
  static std::shared_ptr<NSURL> URLWithString(const std::string& text);

  /// The whole URL text.
  const std::string& absoluteString() const { return text_; }
  /// The scheme, lower case; empty for a relative URL.
  const std::string& scheme() const { return scheme_; }

  NSURL(std::string text, std::string scheme) : text_(std::move(text)), scheme_(std::move(scheme)) {}

 private:
  const std::string text_;
  const std::string scheme_;
};
