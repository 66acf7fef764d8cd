/*
 * Stores and looks up one login per service as a generic password in the macOS keychain. Both
 * write and read begin with the same search by service name, with no account given, so the stored
 * user name is something they find or replace and not part of the key. The search yields an item
 * reference, which ItemRef gives back on every return.
 */
#include "browser/helper/Credentials.h"

#include <glib.h>

#include "security/Security.h"

namespace zeph {
namespace browser {
namespace helper {

namespace {

UInt32 length_of(const std::string& text)
{
    return static_cast<UInt32>(text.size());
}

// Releases an item reference on every path out.
class ItemRef {
public:
    ~ItemRef()
    {
        if (item)
            CFRelease(item);
    }
    SecKeychainItemRef item = nullptr;
};

} // namespace

bool Credentials::write(const std::string& service, const std::string& user, const std::string& password)
{
    ItemRef found;
    // The zero length and null account make an item match whatever its user name is.
    const OSStatus status = SecKeychainFindGenericPassword(nullptr, length_of(service), service.data(), 0, nullptr,
                                                           nullptr, nullptr, &found.item);
    if (status == errSecSuccess && found.item) {
        // The account changes together with the password: going from user "a" to "b" rewrites the
        // one item and does not add a second under the service.
        SecKeychainAttribute account = {kSecAccountItemAttr, length_of(user), const_cast<char*>(user.data())};
        SecKeychainAttributeList attributes = {1, &account};
        if (SecKeychainItemModifyAttributesAndData(found.item, &attributes, length_of(password), password.data()) ==
            errSecSuccess)
            return true;
    }
    // Reached when the search gave no item and also when the update failed, so a failed update
    // still gets one more attempt.
    return SecKeychainAddGenericPassword(nullptr, length_of(service), service.data(), length_of(user), user.data(),
                                         length_of(password), password.data(), nullptr) == errSecSuccess;
}

bool Credentials::read(const std::string& service, std::string& user, std::string& password)
{
    ItemRef found;
    UInt32 password_length = 0;
    void* password_data = nullptr;
    if (SecKeychainFindGenericPassword(nullptr, length_of(service), service.data(), 0, nullptr, &password_length,
                                       &password_data, &found.item) != errSecSuccess ||
        !found.item) {
        SecKeychainItemFreeContent(nullptr, password_data);
        return false;
    }

    // The search returns the password but not the account, so the account attribute needs this
    // second call. One tag is requested, hence the check for a count of exactly 1.
    UInt32 tags[] = {kSecAccountItemAttr};
    UInt32 formats[] = {CSSM_DB_ATTRIBUTE_FORMAT_STRING};
    SecKeychainAttributeInfo info = {1, tags, formats};
    SecKeychainAttributeList* attributes = nullptr;
    const OSStatus copied =
        SecKeychainItemCopyAttributesAndData(found.item, &info, nullptr, &attributes, nullptr, nullptr);
    bool ok = copied == errSecSuccess && attributes && attributes->count == 1;
    std::string account;
    if (ok) {
        const SecKeychainAttribute& attribute = attributes->attr[0];
        // Attribute data is counted and has no terminating zero, so the length must be passed.
        account.assign(static_cast<const char*>(attribute.data), attribute.length);
        ok = g_utf8_validate(account.data(), static_cast<gssize>(account.size()), nullptr);
    }
    if (ok) {
        user = account;
        password.assign(static_cast<const char*>(password_data), password_length);
    }
    // Both frees wipe what they hand back; the local copy of the account is not a secret.
    SecKeychainItemFreeAttributesAndData(attributes, nullptr);
    SecKeychainItemFreeContent(nullptr, password_data);
    return ok;
}

} // namespace helper
} // namespace browser
} // namespace zeph
