#pragma once

#include <string>

#include "appkit/NSObject.h"

/// NSNotification: what a delegate callback is told about, e.g. "NSWindowWillCloseNotification"
/// with the window as its object.
class NSNotification : public NSObject {
 public:
  NSNotification(std::string name, NSObject* object) : name_(std::move(name)), object_(object) {}
  /// The notification's name.
  const std::string& name() const { return name_; }
  /// The object it is about (not retained).
  NSObject* object() const { return object_; }

 private:
  const std::string name_;
  NSObject* const object_;
};
