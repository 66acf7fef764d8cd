#pragma once

#include <libsecret/secret.h>

#include <optional>
#include <string>

#include "security/Deadline.h"
#include "security/SecBase.h"

namespace tavrin::security {

/// The Secret Service side of one keychain call: the service connection and its default
/// collection (the default keychain), with generic-password items of the schema
/// "org.tavrin.GenericPassword" (attributes "service" and "account"). Every operation returns an
/// OSStatus; nothing is ever written anywhere but to the Secret Service. Any thread; one object
/// per call, all its blocking calls bounded by one Deadline.
class SecretStore {
 public:
  /// How long one keychain call may take, an unlock prompt included.
  static constexpr std::chrono::seconds kCallLimit{120};

  SecretStore();
  ~SecretStore();
  SecretStore(const SecretStore&) = delete;
  SecretStore& operator=(const SecretStore&) = delete;

  /// Connects to the Secret Service and opens its default collection.
  /// errSecNotAvailable without a Secret Service, errSecNoDefaultKeychain without a default
  /// collection.
  OSStatus open();

  /// The oldest item whose attributes match (an absent value matches any); a new reference.
  OSStatus find(const std::optional<std::string>& service,
                const std::optional<std::string>& account, SecretItem** item);
  /// The item at this object path in the default collection; a new reference.
  OSStatus resolve(const std::string& path, SecretItem** item);
  /// Adds an item; errSecDuplicateItem when service and account are taken.
  OSStatus add(const std::string& service, const std::string& account,
               const std::string& password, SecretItem** item);
  /// Changes the given parts of an item.
  OSStatus modify(SecretItem* item, const std::optional<std::string>& service,
                  const std::optional<std::string>& account,
                  const std::optional<std::string>& label,
                  const std::optional<std::string>& password);
  /// The item's password bytes.
  OSStatus secret(SecretItem* item, std::string& password);
  /// Deletes an item.
  OSStatus remove(SecretItem* item);

  /// The item's attribute `name` ("service" or "account"); empty when absent.
  static std::string attribute(SecretItem* item, const char* name);
  /// The item's label.
  static std::string label(SecretItem* item);
  /// The item's D-Bus object path.
  static std::string path(SecretItem* item);
  /// True for bytes that can travel as a Secret Service attribute (UTF-8 without NUL).
  static bool isText(const std::string& text);
  /// A name passed as bytes and length: none for a zero length (matches any), errSecParam for
  /// bytes that are not text.
  static OSStatus nameOf(const void* bytes, UInt32 length, std::optional<std::string>& name);

 private:
  OSStatus unlock(gpointer object);
  /// The unlocked and locked items of the schema with these attributes (nullptr: any value).
  OSStatus search(const std::string* service, const std::string* account, GList** found);
  OSStatus statusOf(const GError* error, OSStatus fallback) const;

  Deadline deadline_;
  SecretService* service_ = nullptr;
  SecretCollection* collection_ = nullptr;
};

}  // namespace tavrin::security
