/*
 * Carries out one keychain call against the Secret Service with libsecret's blocking functions.
 * open() has to succeed first, because it fills in the service and collection handles that the
 * searches, add() and unlock() use. find() and resolve() both go through search() and hand out an
 * item that modify(), secret() and remove() then work on, while add() and modify() run find()
 * themselves to detect a service and account already in use. The blocking calls share the
 * cancellable of deadline_, so time spent in one step is gone for the next. After the connection
 * is made, statusOf() turns GError failures into OSStatus.
 */
#include "security/SecretStore.h"

#include <glib.h>

#include <algorithm>
#include <vector>

namespace tavrin::security {

namespace {

const char kServiceAttribute[] = "service";
const char kAccountAttribute[] = "account";

// The schema is built once, on first use, and lives until exit. Zero-initialising it leaves the
// attribute after the second without a name, which is how libsecret recognises the end of the
// list. With SECRET_SCHEMA_NONE the schema name takes part in matching, so changing it would hide
// the items already stored.
const SecretSchema* schema() {
  static const SecretSchema kSchema = [] {
    SecretSchema s{};
    s.name = "org.tavrin.GenericPassword";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {kServiceAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {kAccountAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &kSchema;
}

/// Attribute table over borrowed strings (nullptr: not part of it); they must outlive it.
GHashTable* attributesOf(const std::string* service, const std::string* account) {
  // No destroy functions are given, so dropping the table frees neither keys nor values. A key
  // left out puts no condition on a search, whereas an empty string is a value to be matched.
  GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
  if (service) {
    g_hash_table_insert(table, const_cast<char*>(kServiceAttribute),
                        const_cast<char*>(service->c_str()));
  }
  if (account) {
    g_hash_table_insert(table, const_cast<char*>(kAccountAttribute),
                        const_cast<char*>(account->c_str()));
  }
  return table;
}

}  // namespace

SecretStore::SecretStore() : deadline_(kCallLimit) {}

// g_clear_object accepts null handles, so this also works after an open() that failed halfway or
// never ran.
SecretStore::~SecretStore() {
  g_clear_object(&collection_);
  g_clear_object(&service_);
}

// `fallback` is the caller's answer for a missing error or an unrecognised domain. SECRET_ERROR is
// tested before the deadline, so a locked item reports errSecAuthFailed even when time has also
// run out.
OSStatus SecretStore::statusOf(const GError* error, OSStatus fallback) const {
  if (error == nullptr) {
    return fallback;
  }
  if (error->domain == SECRET_ERROR) {
    switch (error->code) {
      case SECRET_ERROR_IS_LOCKED:
        return errSecAuthFailed;
      case SECRET_ERROR_NO_SUCH_OBJECT:
        return errSecInvalidItemRef;
      case SECRET_ERROR_ALREADY_EXISTS:
        return errSecDuplicateItem;
      default:
        return errSecInternalComponent;
    }
  }
  // A missing bus, a service that is gone or does not answer in time, and the deadline all
  // mean the same to the caller: there is no keychain to talk to.
  if (error->domain == G_IO_ERROR || error->domain == G_DBUS_ERROR || deadline_.expired()) {
    return errSecNotAvailable;
  }
  return fallback;
}

OSStatus SecretStore::open() {
  GError* error = nullptr;
  service_ = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, deadline_.cancellable(), &error);
  if (service_ == nullptr) {
    g_clear_error(&error);
    return errSecNotAvailable;
  }
  // A null result has two meanings: with `error` set the lookup failed, without it no collection
  // carries the default alias.
  collection_ = secret_collection_for_alias_sync(service_, SECRET_COLLECTION_DEFAULT,
                                                 SECRET_COLLECTION_NONE, deadline_.cancellable(),
                                                 &error);
  if (error != nullptr) {
    OSStatus status = statusOf(error, errSecNotAvailable);
    g_error_free(error);
    return status;
  }
  // No default collection: making one would need the user to pick a password in a prompt,
  // which a background call must not start.
  return collection_ != nullptr ? errSecSuccess : errSecNoDefaultKeychain;
}

// Works for an item as well as the collection. The list only borrows `object`, so it is freed
// without dropping a reference, while the returned list owns its entries and is freed together
// with them.
OSStatus SecretStore::unlock(gpointer object) {
  GList* objects = g_list_append(nullptr, object);
  GList* unlocked = nullptr;
  GError* error = nullptr;
  gint count =
      secret_service_unlock_sync(service_, objects, deadline_.cancellable(), &unlocked, &error);
  g_list_free(objects);
  g_list_free_full(unlocked, g_object_unref);
  if (error != nullptr) {
    OSStatus status = statusOf(error, errSecAuthFailed);
    g_error_free(error);
    return status;
  }
  // A call can end without an error and still unlock nothing; a count of 0 therefore becomes
  // errSecAuthFailed.
  return count > 0 ? errSecSuccess : errSecAuthFailed;
}

// On success the caller owns the list and one reference per entry, and an empty list is a success
// too. SECRET_SEARCH_ALL is needed because libsecret otherwise returns a single match, and both
// find() and resolve() have to see them all.
OSStatus SecretStore::search(const std::string* service, const std::string* account,
                             GList** found) {
  GHashTable* attributes = attributesOf(service, account);
  GError* error = nullptr;
  *found = secret_collection_search_sync(collection_, schema(), attributes,
                                         static_cast<SecretSearchFlags>(
                                             SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK),
                                         deadline_.cancellable(), &error);
  g_hash_table_unref(attributes);
  if (error != nullptr) {
    g_list_free_full(*found, g_object_unref);
    *found = nullptr;
    OSStatus status = statusOf(error, errSecInternalComponent);
    g_error_free(error);
    return status;
  }
  return errSecSuccess;
}

OSStatus SecretStore::find(const std::optional<std::string>& service,
                           const std::optional<std::string>& account, SecretItem** item) {
  *item = nullptr;
  GList* found = nullptr;
  OSStatus status = search(service ? &*service : nullptr, account ? &*account : nullptr, &found);
  if (status != errSecSuccess) {
    return status;
  }
  std::vector<SecretItem*> usable;
  bool locked = false;
  // Items can still be locked although the search asked for unlocking. They are only noted: one
  // unlocked match is enough for success, and errSecAuthFailed is returned when locked items are
  // all there is.
  for (GList* node = found; node != nullptr; node = node->next) {
    auto* candidate = static_cast<SecretItem*>(node->data);
    if (secret_item_get_locked(candidate)) {
      locked = true;
    } else {
      usable.push_back(candidate);
    }
  }
  // The oldest item is the stable answer when several match a partial search.
  auto oldest = std::min_element(usable.begin(), usable.end(), [](SecretItem* a, SecretItem* b) {
    // Equal creation times are decided by path, compared as text, to keep the answer independent
    // of list order: of two items created at 100 whose paths end in /3 and /12, the one ending in
    // /12 wins.
    guint64 created_a = secret_item_get_created(a);
    guint64 created_b = secret_item_get_created(b);
    return created_a != created_b ? created_a < created_b : path(a) < path(b);
  });
  if (oldest != usable.end()) {
    *item = static_cast<SecretItem*>(g_object_ref(*oldest));
  }
  // `usable` holds borrowed pointers into this list, so the chosen item needs its own reference
  // before the list is released.
  g_list_free_full(found, g_object_unref);
  if (*item != nullptr) {
    return errSecSuccess;
  }
  return locked ? errSecAuthFailed : errSecItemNotFound;
}

// Unlike find(), this returns an item that is still locked; modify() and secret() unlock it when
// they need to.
OSStatus SecretStore::resolve(const std::string& object_path, SecretItem** item) {
  *item = nullptr;
  // Every item of the schema: the item's attributes may have changed since it was found.
  GList* found = nullptr;
  OSStatus status = search(nullptr, nullptr, &found);
  if (status != errSecSuccess) {
    return status;
  }
  for (GList* node = found; node != nullptr && *item == nullptr; node = node->next) {
    auto* candidate = static_cast<SecretItem*>(node->data);
    if (path(candidate) == object_path) {
      *item = static_cast<SecretItem*>(g_object_ref(candidate));
    }
  }
  g_list_free_full(found, g_object_unref);
  return *item != nullptr ? errSecSuccess : errSecInvalidItemRef;
}

// The search comes first because creating with SECRET_ITEM_CREATE_NONE does not replace or reject
// an item with the same attributes. On success the caller owns the reference in `*item`.
OSStatus SecretStore::add(const std::string& service, const std::string& account,
                          const std::string& password, SecretItem** item) {
  *item = nullptr;
  SecretItem* existing = nullptr;
  OSStatus status = find(service, account, &existing);
  if (status == errSecSuccess) {
    g_object_unref(existing);
    return errSecDuplicateItem;
  }
  // Only a definite "not found" lets the item be created. A locked match, for example, gives
  // errSecAuthFailed and ends here, since the name is taken.
  if (status != errSecItemNotFound) {
    return status;
  }
  if (secret_collection_get_locked(collection_)) {
    status = unlock(collection_);
    if (status != errSecSuccess) {
      return status;
    }
  }
  // The table borrows the strings of `service` and `account`, which outlive the call below. The
  // password goes in with its length, so NUL bytes in it are kept.
  GHashTable* attributes = attributesOf(&service, &account);
  const char* type = isText(password) ? "text/plain" : "application/octet-stream";
  SecretValue* value =
      secret_value_new(password.data(), static_cast<gssize>(password.size()), type);
  GError* error = nullptr;
  // The label is what keyring managers show; as on macOS it is the service name.
  *item = secret_item_create_sync(collection_, schema(), attributes, service.c_str(), value,
                                  SECRET_ITEM_CREATE_NONE, deadline_.cancellable(), &error);
  secret_value_unref(value);
  g_hash_table_unref(attributes);
  if (error != nullptr || *item == nullptr) {
    status = statusOf(error, errSecInternalComponent);
    g_clear_error(&error);
    g_clear_object(item);
    return status;
  }
  return errSecSuccess;
}

// Absent values leave their part of the item alone. The steps run in the order attributes, label,
// password, and the first failure ends the sequence; what was already written stays.
OSStatus SecretStore::modify(SecretItem* item, const std::optional<std::string>& service,
                             const std::optional<std::string>& account,
                             const std::optional<std::string>& label,
                             const std::optional<std::string>& password) {
  if (secret_item_get_locked(item)) {
    OSStatus status = unlock(item);
    if (status != errSecSuccess) {
      return status;
    }
  }
  GError* error = nullptr;
  // Setting attributes replaces the whole set, so the half that was not given is read from the
  // item. Changing only the account of ("mail", "ann") to "bob" checks and writes ("mail", "bob").
  if (service || account) {
    std::string new_service = service ? *service : attribute(item, kServiceAttribute);
    std::string new_account = account ? *account : attribute(item, kAccountAttribute);
    SecretItem* other = nullptr;
    OSStatus status = find(new_service, new_account, &other);
    if (status == errSecSuccess) {
      // Finding the item itself is no conflict: that happens when the caller passes the values it
      // already has. Paths are compared because two SecretItem objects can stand for the same
      // stored item.
      bool same = path(other) == path(item);
      g_object_unref(other);
      if (!same) {
        return errSecDuplicateItem;
      }
    } else if (status != errSecItemNotFound) {
      return status;
    }
    GHashTable* attributes = attributesOf(&new_service, &new_account);
    secret_item_set_attributes_sync(item, schema(), attributes, deadline_.cancellable(), &error);
    g_hash_table_unref(attributes);
  }
  // GLib requires a null error on entry to a call that may set it, so this step and the next are
  // skipped once one has failed.
  if (error == nullptr && label) {
    secret_item_set_label_sync(item, label->c_str(), deadline_.cancellable(), &error);
  }
  if (error == nullptr && password) {
    const char* type = isText(*password) ? "text/plain" : "application/octet-stream";
    SecretValue* value =
        secret_value_new(password->data(), static_cast<gssize>(password->size()), type);
    secret_item_set_secret_sync(item, value, deadline_.cancellable(), &error);
    secret_value_unref(value);
  }
  if (error != nullptr) {
    OSStatus status = statusOf(error, errSecInternalComponent);
    g_error_free(error);
    return status;
  }
  return errSecSuccess;
}

// `password` is written only on success. It then holds a plain copy of the secret, which the
// caller has to wipe.
OSStatus SecretStore::secret(SecretItem* item, std::string& password) {
  if (secret_item_get_locked(item)) {
    OSStatus status = unlock(item);
    if (status != errSecSuccess) {
      return status;
    }
  }
  GError* error = nullptr;
  if (!secret_item_load_secret_sync(item, deadline_.cancellable(), &error)) {
    OSStatus status = statusOf(error, errSecInternalComponent);
    g_clear_error(&error);
    return status;
  }
  // The secret is available on the item only after it has been loaded; the call returns a new
  // reference, released once the bytes are copied.
  SecretValue* value = secret_item_get_secret(item);
  if (value == nullptr) {
    return errSecAuthFailed;
  }
  gsize length = 0;
  const gchar* bytes = secret_value_get(value, &length);
  password.assign(bytes, length);
  secret_value_unref(value);
  return errSecSuccess;
}

// Deletes the stored item but drops no reference, so the caller still has to release `item`.
OSStatus SecretStore::remove(SecretItem* item) {
  GError* error = nullptr;
  if (!secret_item_delete_sync(item, deadline_.cancellable(), &error)) {
    OSStatus status = statusOf(error, errSecInternalComponent);
    g_clear_error(&error);
    return status;
  }
  return errSecSuccess;
}

// The text is copied before the table that owns it is released. An absent attribute and an empty
// one give the same result.
std::string SecretStore::attribute(SecretItem* item, const char* name) {
  GHashTable* attributes = secret_item_get_attributes(item);
  std::string value;
  if (attributes != nullptr) {
    if (auto* text = static_cast<const char*>(g_hash_table_lookup(attributes, name))) {
      value = text;
    }
    g_hash_table_unref(attributes);
  }
  return value;
}

std::string SecretStore::label(SecretItem* item) {
  gchar* text = secret_item_get_label(item);
  std::string value = text != nullptr ? text : "";
  g_free(text);
  return value;
}

std::string SecretStore::path(SecretItem* item) {
  const gchar* text = g_dbus_proxy_get_object_path(G_DBUS_PROXY(item));
  return text != nullptr ? text : "";
}

// Attributes travel as C strings, so a NUL would cut a name short: the four bytes "ab\0c" would be
// stored as "ab".
bool SecretStore::isText(const std::string& text) {
  return text.find('\0') == std::string::npos &&
         g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

// The length is tested before the pointer, so a null pointer with length 0 means "any" rather than
// an error. The bytes need no terminating NUL. After errSecParam `name` may hold the rejected
// bytes, so go by the status.
OSStatus SecretStore::nameOf(const void* bytes, UInt32 length, std::optional<std::string>& name) {
  name.reset();
  if (length == 0) {
    return errSecSuccess;
  }
  if (bytes == nullptr) {
    return errSecParam;
  }
  name.emplace(static_cast<const char*>(bytes), length);
  return isText(*name) ? errSecSuccess : errSecParam;
}

}  // namespace tavrin::security
