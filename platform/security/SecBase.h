#pragma once
/// Basic types and status codes of the keychain functions, shaped as the macOS Security framework's.

#include <cstdint>

#include "security/CFBase.h"

extern "C" {

/// Result of every keychain call: errSecSuccess or one of the negative error codes below.
typedef int32_t OSStatus;
/// 32-bit unsigned integer of the keychain interface.
typedef uint32_t UInt32;
/// Four-character code (e.g. 'acct' as a big-endian 32-bit number).
typedef uint32_t FourCharCode;

/// A keychain; only the default keychain (nullptr) exists here.
typedef struct OpaqueSecKeychainRef* SecKeychainRef;
/// A keychain item; released with CFRelease.
typedef struct OpaqueSecKeychainItemRef* SecKeychainItemRef;

/// Tag of an item attribute (SecItemAttr values).
typedef FourCharCode SecKeychainAttrType;
/// Class of a keychain item (kSecGenericPasswordItemClass).
typedef FourCharCode SecItemClass;

/// One attribute of an item: tag, length in bytes and the bytes (not NUL-terminated).
typedef struct SecKeychainAttribute {
  SecKeychainAttrType tag;
  UInt32 length;
  void* data;
} SecKeychainAttribute;
/// Pointer to an attribute.
typedef SecKeychainAttribute* SecKeychainAttributePtr;

/// A list of attributes.
typedef struct SecKeychainAttributeList {
  UInt32 count;
  SecKeychainAttribute* attr;
} SecKeychainAttributeList;

/// Which attributes SecKeychainItemCopyAttributesAndData returns: `count` tags and their formats.
typedef struct SecKeychainAttributeInfo {
  UInt32 count;
  UInt32* tag;
  UInt32* format;
} SecKeychainAttributeInfo;

/// Status codes.
enum {
  errSecSuccess = 0,
  errSecUnimplemented = -4,
  errSecParam = -50,
  errSecAllocate = -108,
  errSecUserCanceled = -128,
  errSecInternalComponent = -2070,
  errSecNotAvailable = -25291,
  errSecReadOnly = -25292,
  errSecAuthFailed = -25293,
  errSecNoSuchKeychain = -25294,
  errSecInvalidKeychain = -25295,
  errSecDuplicateItem = -25299,
  errSecItemNotFound = -25300,
  errSecBufferTooSmall = -25301,
  errSecDataTooLarge = -25302,
  errSecNoSuchAttr = -25303,
  errSecInvalidItemRef = -25304,
  errSecNoSuchClass = -25306,
  errSecNoDefaultKeychain = -25307,
  errSecInteractionNotAllowed = -25308,
  errSecDecode = -26275,
};

/// Item classes.
enum {
  kSecGenericPasswordItemClass = 0x67656e70,  // 'genp'
};

/// Attribute tags (SecItemAttr).
enum {
  kSecCreationDateItemAttr = 0x63646174,  // 'cdat'
  kSecModDateItemAttr = 0x6d646174,       // 'mdat'
  kSecDescriptionItemAttr = 0x64657363,   // 'desc'
  kSecCommentItemAttr = 0x69636d74,       // 'icmt'
  kSecLabelItemAttr = 0x6c61626c,         // 'labl'
  kSecAccountItemAttr = 0x61636374,       // 'acct'
  kSecServiceItemAttr = 0x73766365,       // 'svce'
  kSecGenericItemAttr = 0x67656e61,       // 'gena'
};

/// Attribute formats of SecKeychainAttributeInfo.
enum {
  CSSM_DB_ATTRIBUTE_FORMAT_STRING = 0,
  CSSM_DB_ATTRIBUTE_FORMAT_SINT32 = 1,
  CSSM_DB_ATTRIBUTE_FORMAT_UINT32 = 2,
  CSSM_DB_ATTRIBUTE_FORMAT_BIG_NUM = 3,
  CSSM_DB_ATTRIBUTE_FORMAT_REAL = 4,
  CSSM_DB_ATTRIBUTE_FORMAT_TIME_DATE = 5,
  CSSM_DB_ATTRIBUTE_FORMAT_BLOB = 6,
};

}  // extern "C"
