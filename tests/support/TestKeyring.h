#pragma once
// Helpers for tests that use the private keyring of scripts/with-display.sh.
#include <chrono>
#include <string>
#include <thread>

#include "security/Security.h"

namespace tavrin::test {

/// Waits until the private keyring takes items: on a loaded machine its default collection may
/// appear a moment after the daemon answers. The status of the last attempt.
inline OSStatus wait_for_keyring() {
    const std::string probe = "tavrin keyring probe";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    OSStatus status = errSecNotAvailable;
    while (std::chrono::steady_clock::now() < until) {
        SecKeychainItemRef item = nullptr;
        status = SecKeychainAddGenericPassword(nullptr, static_cast<UInt32>(probe.size()), probe.data(), 1, "p", 1,
                                               "p", &item);
        if (status == errSecSuccess) {
            SecKeychainItemDelete(item);
            CFRelease(item);
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return status;
}

/// Deletes every item of `service`; false when one could not be deleted.
inline bool delete_items(const std::string& service) {
    SecKeychainItemRef item = nullptr;
    while (SecKeychainFindGenericPassword(nullptr, static_cast<UInt32>(service.size()), service.data(), 0, nullptr,
                                          nullptr, nullptr, &item) == errSecSuccess) {
        const bool deleted = SecKeychainItemDelete(item) == errSecSuccess;
        CFRelease(item);
        item = nullptr;
        if (!deleted) {
            return false;
        }
    }
    return true;
}

}  // namespace tavrin::test
