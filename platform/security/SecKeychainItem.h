#pragma once
/// Reading, changing and deleting one keychain item.

#include "security/SecBase.h"

extern "C" {

/// Changes the listed attributes (account, service, label) and, when `data` is not nullptr, the
/// password to `length` bytes of `data`. `attrList` may be nullptr. errSecDuplicateItem when the
/// new service and account belong to another item; errSecNoSuchAttr for other tags.
OSStatus SecKeychainItemModifyAttributesAndData(SecKeychainItemRef itemRef,
                                                const SecKeychainAttributeList* attrList,
                                                UInt32 length, const void* data);

/// Copies the attributes that `info` lists (account, service, label) into a new `*attrList`
/// (optional) and the password into `*length`/`*outData` (optional, both or neither). `itemClass`
/// (optional) receives kSecGenericPasswordItemClass. Free with SecKeychainItemFreeAttributesAndData.
OSStatus SecKeychainItemCopyAttributesAndData(SecKeychainItemRef itemRef,
                                              SecKeychainAttributeInfo* info,
                                              SecItemClass* itemClass,
                                              SecKeychainAttributeList** attrList, UInt32* length,
                                              void** outData);

/// Frees what SecKeychainItemCopyAttributesAndData returned; either may be nullptr.
OSStatus SecKeychainItemFreeAttributesAndData(SecKeychainAttributeList* attrList, void* data);

/// Frees what SecKeychainFindGenericPassword returned; either may be nullptr.
OSStatus SecKeychainItemFreeContent(SecKeychainAttributeList* attrList, void* data);

/// Deletes the item from its keychain; the reference stays to be released.
OSStatus SecKeychainItemDelete(SecKeychainItemRef itemRef);

}  // extern "C"
