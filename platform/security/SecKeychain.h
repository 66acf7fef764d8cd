#pragma once
/// Finding and adding generic passwords in the default keychain (the Secret Service's default
/// collection). Names are byte strings with a length, UTF-8 here; every call may block on D-Bus.

#include "security/SecBase.h"

extern "C" {

/// Finds the first generic password with this service and account in the default keychain.
/// A null or empty service or account matches any. `passwordLength`/`passwordData` (both or
/// neither) receive the password, to be freed with SecKeychainItemFreeContent; `itemRef` (optional)
/// receives the item, to be released with CFRelease. `keychainOrArray` must be nullptr.
/// errSecItemNotFound when there is none; errSecNotAvailable without a Secret Service.
OSStatus SecKeychainFindGenericPassword(CFTypeRef keychainOrArray, UInt32 serviceNameLength,
                                        const char* serviceName, UInt32 accountNameLength,
                                        const char* accountName, UInt32* passwordLength,
                                        void** passwordData, SecKeychainItemRef* itemRef);

/// Adds a generic password to the default keychain. `keychain` must be nullptr. The optional
/// `itemRef` receives the new item. errSecDuplicateItem when one with this service and account
/// exists.
OSStatus SecKeychainAddGenericPassword(SecKeychainRef keychain, UInt32 serviceNameLength,
                                       const char* serviceName, UInt32 accountNameLength,
                                       const char* accountName, UInt32 passwordLength,
                                       const void* passwordData, SecKeychainItemRef* itemRef);

}  // extern "C"
