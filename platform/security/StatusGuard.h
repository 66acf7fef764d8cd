#pragma once

#include <new>

#include "security/SecBase.h"

namespace tavrin::security {

/// Keeps exceptions from crossing the C boundary of the keychain functions.
class StatusGuard {
 public:
  /// The status that `call` returns; errSecAllocate when it ran out of memory, and
  /// errSecInternalComponent for any other exception.
  template <typename Call>
  static OSStatus run(Call&& call) noexcept {
    try {
      return call();
    } catch (const std::bad_alloc&) {
      return errSecAllocate;
    } catch (...) {
      return errSecInternalComponent;
    }
  }
};

}  // namespace tavrin::security
