#pragma once

#include <cstddef>
#include <string>

namespace tavrin::security {

/// Memory handed to callers of the keychain functions (passwords, attribute values): its size is
/// kept in front of it so that it is wiped before it is freed.
class SecureBuffer {
 public:
  /// A copy of `length` bytes with a NUL after them; nullptr when out of memory.
  static void* copy(const void* data, size_t length);
  /// Wipes and frees a buffer made by copy(); nullptr is ignored.
  static void release(void* buffer);
  /// Wipes a password copy that is about to go away.
  static void wipe(std::string& text);
};

}  // namespace tavrin::security
