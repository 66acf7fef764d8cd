/*
 * Finds and adds generic passwords through a SecretStore opened afresh for each call. Both entry
 * points clear the caller's outputs, then run a worker inside StatusGuard::run. The worker checks
 * its arguments, turns the names into optional strings and opens the store before it looks up or
 * adds the item. Passwords pass through a local string that is wiped after use, and a reference
 * handed out carries only the item's path.
 */
#include "security/SecKeychain.h"

#include <new>
#include <optional>
#include <string>

#include "security/OpaqueSecKeychainItemRef.h"
#include "security/SecureBuffer.h"
#include "security/SecretStore.h"
#include "security/StatusGuard.h"

using tavrin::security::SecretStore;
using tavrin::security::SecureBuffer;
using tavrin::security::StatusGuard;

namespace {

/// Checks the service and account names of a find or add call, then opens the store.
OSStatus open(SecretStore& store, const char* serviceName, UInt32 serviceNameLength,
              const char* accountName, UInt32 accountNameLength,
              std::optional<std::string>& service, std::optional<std::string>& account) {
  // Both names are checked before the store is opened, so a bad name returns its own status first.
  OSStatus status = SecretStore::nameOf(serviceName, serviceNameLength, service);
  if (status == errSecSuccess) {
    status = SecretStore::nameOf(accountName, accountNameLength, account);
  }
  return status == errSecSuccess ? store.open() : status;
}

// Hands the caller a reference to `item`, when it asked for one.
OSStatus referTo(SecretItem* item, SecKeychainItemRef* itemRef) {
  // A null itemRef is success, since the find or add itself has already worked.
  if (itemRef == nullptr) {
    return errSecSuccess;
  }
  *itemRef = new (std::nothrow) OpaqueSecKeychainItemRef(SecretStore::path(item));
  return *itemRef == nullptr ? errSecAllocate : errSecSuccess;
}

// Looks up the item, copies the password, then makes the reference. After the lookup a failure no
// longer returns early: it skips the remaining steps and falls through to the cleanup at the end.
OSStatus findGenericPassword(CFTypeRef keychainOrArray, UInt32 serviceNameLength,
                             const char* serviceName, UInt32 accountNameLength,
                             const char* accountName, UInt32* passwordLength, void** passwordData,
                             SecKeychainItemRef* itemRef) {
  if (keychainOrArray != nullptr) {
    return errSecNoSuchKeychain;
  }
  // Both null means that no password is wanted; one alone is errSecParam. Later code can therefore
  // test passwordData only and still write through passwordLength.
  if ((passwordLength == nullptr) != (passwordData == nullptr)) {
    return errSecParam;
  }
  std::optional<std::string> service;
  std::optional<std::string> account;
  SecretStore store;
  OSStatus status = open(store, serviceName, serviceNameLength, accountName, accountNameLength,
                         service, account);
  if (status != errSecSuccess) {
    return status;
  }
  SecretItem* item = nullptr;
  // On success the item carries a reference, which is dropped at the end of this function.
  if ((status = store.find(service, account, &item)) != errSecSuccess) {
    return status;
  }
  std::string password;
  // Without passwordData the secret is not read at all and status stays errSecSuccess, so a caller
  // can locate an item without fetching its password.
  if (passwordData != nullptr && (status = store.secret(item, password)) == errSecSuccess) {
    *passwordData = SecureBuffer::copy(password.data(), password.size());
    *passwordLength = static_cast<UInt32>(password.size());
    // A null buffer counts as an allocation failure whatever the size, even for an empty password.
    if (*passwordData == nullptr) {
      *passwordLength = 0;
      status = errSecAllocate;
    }
  }
  SecureBuffer::wipe(password);
  if (status == errSecSuccess) {
    status = referTo(item, itemRef);
  }
  // When referTo fails, the password has already been copied out. The caller sees only an error,
  // so the buffer is released here and the outputs are cleared again. After a failed read the
  // pointer is still null.
  if (status != errSecSuccess && passwordData != nullptr) {
    SecureBuffer::release(*passwordData);
    *passwordData = nullptr;
    *passwordLength = 0;
  }
  g_object_unref(item);
  return status;
}

OSStatus addGenericPassword(SecKeychainRef keychain, UInt32 serviceNameLength,
                            const char* serviceName, UInt32 accountNameLength,
                            const char* accountName, UInt32 passwordLength,
                            const void* passwordData, SecKeychainItemRef* itemRef) {
  if (keychain != nullptr) {
    return errSecNoSuchKeychain;
  }
  // A null passwordData is accepted with length 0 and stores an empty password.
  if (passwordLength > 0 && passwordData == nullptr) {
    return errSecParam;
  }
  std::optional<std::string> service;
  std::optional<std::string> account;
  SecretStore store;
  OSStatus status = open(store, serviceName, serviceNameLength, accountName, accountNameLength,
                         service, account);
  if (status != errSecSuccess) {
    return status;
  }
  std::string password;
  if (passwordLength > 0) {
    password.assign(static_cast<const char*>(passwordData), passwordLength);
  }
  SecretItem* item = nullptr;
  // A name that nameOf left unset is stored as an empty string, whereas the find call passes it on
  // unset.
  status = store.add(service.value_or(""), account.value_or(""), password, &item);
  // Wiped before the status is looked at, so a failed add clears the copy too.
  SecureBuffer::wipe(password);
  if (status != errSecSuccess) {
    return status;
  }
  status = referTo(item, itemRef);
  g_object_unref(item);
  return status;
}

}  // namespace

extern "C" OSStatus SecKeychainFindGenericPassword(CFTypeRef keychainOrArray,
                                                   UInt32 serviceNameLength,
                                                   const char* serviceName,
                                                   UInt32 accountNameLength,
                                                   const char* accountName,
                                                   UInt32* passwordLength, void** passwordData,
                                                   SecKeychainItemRef* itemRef) {
  // Cleared ahead of every check, so an early errSecParam or errSecNoSuchKeychain also leaves
  // nullptr and 0, and the worker's cleanup can read *passwordData.
  if (passwordData != nullptr) {
    *passwordData = nullptr;
  }
  if (passwordLength != nullptr) {
    *passwordLength = 0;
  }
  if (itemRef != nullptr) {
    *itemRef = nullptr;
  }
  return StatusGuard::run([&] {
    return findGenericPassword(keychainOrArray, serviceNameLength, serviceName,
                               accountNameLength, accountName, passwordLength, passwordData,
                               itemRef);
  });
}

extern "C" OSStatus SecKeychainAddGenericPassword(SecKeychainRef keychain,
                                                  UInt32 serviceNameLength,
                                                  const char* serviceName,
                                                  UInt32 accountNameLength,
                                                  const char* accountName, UInt32 passwordLength,
                                                  const void* passwordData,
                                                  SecKeychainItemRef* itemRef) {
  if (itemRef != nullptr) {
    *itemRef = nullptr;
  }
  return StatusGuard::run([&] {
    return addGenericPassword(keychain, serviceNameLength, serviceName, accountNameLength,
                              accountName, passwordLength, passwordData, itemRef);
  });
}
