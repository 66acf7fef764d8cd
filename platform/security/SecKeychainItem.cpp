/*
 * Changes, reads and deletes the item behind a reference, and frees what reading returned. A
 * reference holds only a path, so each operation opens a new SecretStore and resolves the path
 * through openItem; the item it yields must be unreferenced by that operation. Attribute lists and
 * lengths are checked before the store is opened. Reading builds its results in locals and writes
 * them to the caller's pointers only once everything has succeeded.
 */
#include "security/SecKeychainItem.h"

#include <cstdlib>
#include <new>

#include "security/OpaqueSecKeychainItemRef.h"
#include "security/SecureBuffer.h"
#include "security/SecretStore.h"
#include "security/StatusGuard.h"

using tavrin::security::itemOf;
using tavrin::security::SecretStore;
using tavrin::security::SecureBuffer;
using tavrin::security::StatusGuard;

namespace {

/// Opens the store and finds the referenced item afresh.
OSStatus openItem(SecretStore& store, SecKeychainItemRef itemRef, SecretItem** item) {
  *item = nullptr;
  // A null reference, or one without the live tag, is turned away before the store is opened.
  OpaqueSecKeychainItemRef* ref = itemOf(itemRef);
  if (ref == nullptr) {
    return errSecInvalidItemRef;
  }
  OSStatus status = store.open();
  return status == errSecSuccess ? store.resolve(ref->path, item) : status;
}

// Undoes the layout built by copyItem: values from SecureBuffer::copy, the array and the list from
// calloc. It also takes a partly built list, because count covers only the entries reached so far
// and attr may be null.
void freeAttributeList(SecKeychainAttributeList* list) {
  if (list == nullptr) {
    return;
  }
  for (UInt32 i = 0; list->attr != nullptr && i < list->count; ++i) {
    SecureBuffer::release(list->attr[i].data);
  }
  std::free(list->attr);
  std::free(list);
}

// Gathers the changes into optionals, where unset means that the caller did not name that field.
// The whole list is read before the item is opened, so an unknown tag in the middle changes
// nothing.
OSStatus modifyItem(SecKeychainItemRef itemRef, const SecKeychainAttributeList* attrList,
                    UInt32 length, const void* data) {
  std::optional<std::string> service;
  std::optional<std::string> account;
  std::optional<std::string> label;
  if (attrList != nullptr) {
    if (attrList->count > 0 && attrList->attr == nullptr) {
      return errSecParam;
    }
    for (UInt32 i = 0; i < attrList->count; ++i) {
      const SecKeychainAttribute& attribute = attrList->attr[i];
      std::optional<std::string> value;
      OSStatus status = SecretStore::nameOf(attribute.data, attribute.length, value);
      if (status != errSecSuccess) {
        return status;
      }
      // An attribute listed with an empty value becomes an empty string, which differs from
      // leaving it out.
      std::string text = value.value_or("");
      // If a tag occurs twice, the later value wins.
      switch (attribute.tag) {
        case kSecServiceItemAttr:
          service = text;
          break;
        case kSecAccountItemAttr:
          account = text;
          break;
        case kSecLabelItemAttr:
          label = text;
          break;
        default:
          return errSecNoSuchAttr;
      }
    }
  }
  std::optional<std::string> password;
  // The pointer decides, not the length: non-null data with length 0 sets an empty password, null
  // with length 0 leaves the password unset, and null with a length is errSecParam.
  if (data != nullptr) {
    password.emplace(static_cast<const char*>(data), length);
  } else if (length > 0) {
    return errSecParam;
  }
  SecretStore store;
  SecretItem* item = nullptr;
  OSStatus status = openItem(store, itemRef, &item);
  if (status == errSecSuccess) {
    status = store.modify(item, service, account, label, password);
    g_object_unref(item);
  }
  // Runs whether the item was missing, the change failed or it succeeded.
  if (password) {
    SecureBuffer::wipe(*password);
  }
  return status;
}

// Collects the attributes, then the password, each only while status is errSecSuccess, and fills
// the outputs last.
OSStatus copyItem(SecKeychainItemRef itemRef, SecKeychainAttributeInfo* info,
                  SecItemClass* itemClass, SecKeychainAttributeList** attrList, UInt32* length,
                  void** outData) {
  if ((length == nullptr) != (outData == nullptr)) {
    return errSecParam;
  }
  // Only the tags are needed; info->format is not read.
  if (info != nullptr && info->count > 0 && info->tag == nullptr) {
    return errSecParam;
  }
  SecretStore store;
  SecretItem* item = nullptr;
  OSStatus status = openItem(store, itemRef, &item);
  if (status != errSecSuccess) {
    return status;
  }
  SecKeychainAttributeList* list = nullptr;
  if (attrList != nullptr) {
    // Without info the caller still gets a list, with count 0 and a null attr.
    UInt32 count = info != nullptr ? info->count : 0;
    list = static_cast<SecKeychainAttributeList*>(std::calloc(1, sizeof(SecKeychainAttributeList)));
    // calloc zeroes the entries and the list's count, so freeAttributeList can take the list at
    // any later point.
    if (list != nullptr && count > 0) {
      list->attr = static_cast<SecKeychainAttribute*>(std::calloc(count, sizeof(SecKeychainAttribute)));
    }
    if (list == nullptr || (count > 0 && list->attr == nullptr)) {
      status = errSecAllocate;
    }
    // Entries keep the order of info->tag. For a service tag followed by an unknown one, entry 0
    // is filled and count is 1 when errSecNoSuchAttr ends the loop, so cleanup releases just that
    // entry.
    for (UInt32 i = 0; status == errSecSuccess && i < count; ++i) {
      std::string value;
      switch (info->tag[i]) {
        case kSecServiceItemAttr:
          value = SecretStore::attribute(item, "service");
          break;
        case kSecAccountItemAttr:
          value = SecretStore::attribute(item, "account");
          break;
        case kSecLabelItemAttr:
          value = SecretStore::label(item);
          break;
        default:
          status = errSecNoSuchAttr;
          // Goes on to the loop condition, which stops on the status just set.
          continue;
      }
      SecKeychainAttribute& attribute = list->attr[i];
      attribute.tag = info->tag[i];
      attribute.length = static_cast<UInt32>(value.size());
      attribute.data = SecureBuffer::copy(value.data(), value.size());
      // Raised only after the entry is filled, so count never covers an entry not yet reached.
      list->count = i + 1;
      if (attribute.data == nullptr) {
        status = errSecAllocate;
      }
    }
  }
  void* bytes = nullptr;
  UInt32 size = 0;
  if (status == errSecSuccess && outData != nullptr) {
    std::string password;
    status = store.secret(item, password);
    if (status == errSecSuccess) {
      bytes = SecureBuffer::copy(password.data(), password.size());
      size = static_cast<UInt32>(password.size());
      if (bytes == nullptr) {
        status = errSecAllocate;
      }
    }
    SecureBuffer::wipe(password);
  }
  g_object_unref(item);
  // The caller's pointers have not been written yet, so dropping the locals is enough.
  if (status != errSecSuccess) {
    freeAttributeList(list);
    SecureBuffer::release(bytes);
    return status;
  }
  if (itemClass != nullptr) {
    *itemClass = kSecGenericPasswordItemClass;
  }
  if (attrList != nullptr) {
    *attrList = list;
  }
  // length is non-null here, because the check at the top accepts the two only as a pair.
  if (outData != nullptr) {
    *outData = bytes;
    *length = size;
  }
  return errSecSuccess;
}

// Removes the stored item but not the reference, which the caller must still pass to CFRelease.
OSStatus deleteItem(SecKeychainItemRef itemRef) {
  SecretStore store;
  SecretItem* item = nullptr;
  OSStatus status = openItem(store, itemRef, &item);
  if (status == errSecSuccess) {
    status = store.remove(item);
    g_object_unref(item);
  }
  return status;
}

}  // namespace

extern "C" OSStatus SecKeychainItemModifyAttributesAndData(SecKeychainItemRef itemRef,
                                                           const SecKeychainAttributeList* attrList,
                                                           UInt32 length, const void* data) {
  return StatusGuard::run([&] { return modifyItem(itemRef, attrList, length, data); });
}

extern "C" OSStatus SecKeychainItemCopyAttributesAndData(SecKeychainItemRef itemRef,
                                                         SecKeychainAttributeInfo* info,
                                                         SecItemClass* itemClass,
                                                         SecKeychainAttributeList** attrList,
                                                         UInt32* length, void** outData) {
  // Cleared before the arguments are checked, so a failed call leaves null and 0. itemClass is not
  // reset and keeps its old value on failure.
  if (attrList != nullptr) {
    *attrList = nullptr;
  }
  if (outData != nullptr) {
    *outData = nullptr;
  }
  if (length != nullptr) {
    *length = 0;
  }
  return StatusGuard::run([&] { return copyItem(itemRef, info, itemClass, attrList, length, outData); });
}

extern "C" OSStatus SecKeychainItemFreeAttributesAndData(SecKeychainAttributeList* attrList,
                                                         void* data) {
  freeAttributeList(attrList);
  SecureBuffer::release(data);
  return errSecSuccess;
}

// Also frees the password from SecKeychainFindGenericPassword, which comes from the same
// SecureBuffer::copy; attrList is then nullptr.
extern "C" OSStatus SecKeychainItemFreeContent(SecKeychainAttributeList* attrList, void* data) {
  freeAttributeList(attrList);
  SecureBuffer::release(data);
  return errSecSuccess;
}

extern "C" OSStatus SecKeychainItemDelete(SecKeychainItemRef itemRef) {
  return StatusGuard::run([&] { return deleteItem(itemRef); });
}
