#pragma once

#include <string>

#include "security/CFObject.h"
#include "security/SecBase.h"

/// What a SecKeychainItemRef points to: the Secret Service item's D-Bus object path, by which
/// every call finds the item afresh (so it always sees the item's current attributes).
struct OpaqueSecKeychainItemRef : tavrin::security::CFObject {
  explicit OpaqueSecKeychainItemRef(std::string object_path) : path(std::move(object_path)) {}
  /// The item's object path on the Secret Service.
  const std::string path;
};

namespace tavrin::security {

/// Turns a CFTypeRef-compatible pointer back into an item; nullptr when it is none.
inline OpaqueSecKeychainItemRef* itemOf(SecKeychainItemRef ref) {
  auto* object = static_cast<CFObject*>(ref);
  return object != nullptr && object->alive() ? ref : nullptr;
}

}  // namespace tavrin::security
