// The keychain functions against the Secret Service of a private gnome-keyring (run under
// scripts/with-display.sh), and without any Secret Service in a child process.
#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "security/OpaqueSecKeychainItemRef.h"
#include "security/Security.h"

namespace {

const std::string kService = "Corvantis / Proxy Credentials";
// Written as UTF-8 bytes, so the test data does not depend on the compiler's source character set.
const std::string kAccount = "J\xC3\xBCrgen \xC3\x96l\xC3\x9F \xE6\x97\xA5\xE6\x9C\xAC";  // Jürgen Ölß 日本
const std::string kPassword = "p\xC3\xA4ss \xE2\x82\xAC \xF0\x9F\x99\x82 w\xC3\xB6rd";    // päss € 🙂 wörd

// Counts bytes, not characters: an ü adds two and the emoji four. An embedded NUL is counted too.
UInt32 len(const std::string& text) { return static_cast<UInt32>(text.size()); }

/// Finds service/account; returns the status and fills password and item when asked.
OSStatus find(const std::string& service, const std::string* account, std::string* password,
              SecKeychainItemRef* item) {
  UInt32 length = 0;
  void* data = nullptr;
  // A null account searches by service alone. The length and data pointers are passed or left out
  // together, because one without the other is refused with errSecParam.
  OSStatus status = SecKeychainFindGenericPassword(
      nullptr, len(service), service.data(), account ? len(*account) : 0,
      account ? account->data() : nullptr, password ? &length : nullptr,
      password ? &data : nullptr, item);
  if (status == errSecSuccess && password != nullptr) {
    // The length decides where the password ends, since the bytes may contain a NUL.
    password->assign(static_cast<const char*>(data), length);
  }
  // Reached on each path, also when data is still null because the password was not wanted or not
  // found.
  SecKeychainItemFreeContent(nullptr, data);
  return status;
}

// A caller that passes item receives a reference of its own and has to release it with CFRelease.
OSStatus add(const std::string& service, const std::string& account, const std::string& password,
             SecKeychainItemRef* item = nullptr) {
  return SecKeychainAddGenericPassword(nullptr, len(service), service.data(), len(account),
                                       account.data(), len(password), password.data(), item);
}

/// The item's account attribute and password, as the program reads its stored credentials.
OSStatus copy(SecKeychainItemRef item, std::string& account, std::string& password) {
  // Only the account is asked for, so the returned list must hold exactly one attribute.
  UInt32 tags[] = {kSecAccountItemAttr};
  UInt32 formats[] = {CSSM_DB_ATTRIBUTE_FORMAT_STRING};
  SecKeychainAttributeInfo info = {1, tags, formats};
  SecKeychainAttributeList* list = nullptr;
  SecItemClass item_class = 0;
  UInt32 length = 0;
  void* data = nullptr;
  OSStatus status =
      SecKeychainItemCopyAttributesAndData(item, &info, &item_class, &list, &length, &data);
  if (status == errSecSuccess) {
    EXPECT_EQ(item_class, static_cast<SecItemClass>(kSecGenericPasswordItemClass));
    EXPECT_EQ(list->count, 1u);
    EXPECT_EQ(list->attr[0].tag, static_cast<UInt32>(kSecAccountItemAttr));
    // Both values are copied by length before the buffers are freed below. On failure the caller's
    // strings keep their old content.
    account.assign(static_cast<const char*>(list->attr[0].data), list->attr[0].length);
    password.assign(static_cast<const char*>(data), length);
  }
  SecKeychainItemFreeAttributesAndData(list, data);
  return status;
}

// The account is sent on each call, even when it is unchanged. A null password becomes length 0
// with null data, which leaves the stored password alone.
OSStatus modify(SecKeychainItemRef item, const std::string& account, const std::string* password) {
  SecKeychainAttribute attribute = {kSecAccountItemAttr, len(account),
                                    const_cast<char*>(account.data())};
  SecKeychainAttributeList list = {1, &attribute};
  return SecKeychainItemModifyAttributesAndData(item, &list, password ? len(*password) : 0,
                                                password ? password->data() : nullptr);
}

/// Each test starts from a keychain without items of the test services.
class Keychain : public ::testing::Test {
 protected:
  void SetUp() override {
    // The child has no Secret Service to clean up, and skipping in SetUp also skips the test body.
    if (g_getenv("TAVRIN_KEYCHAIN_CHILD") != nullptr) {
      GTEST_SKIP() << "the child process runs only the no-service case";
    }
    for (const std::string& service : {kService, std::string("other service")}) {
      SecKeychainItemRef item = nullptr;
      // Each round removes one item until the search stops succeeding. The ASSERT on the delete is
      // what keeps this finite: an item that could not be deleted would be found again forever.
      while (find(service, nullptr, nullptr, &item) == errSecSuccess) {
        ASSERT_EQ(SecKeychainItemDelete(item), errSecSuccess);
        // Deleting removes the stored item but not the caller's reference to it.
        CFRelease(item);
      }
    }
  }
};

TEST_F(Keychain, RoundTripKeepsNonAsciiAccountAndPassword) {
  SecKeychainItemRef added = nullptr;
  ASSERT_EQ(add(kService, kAccount, kPassword, &added), errSecSuccess);
  ASSERT_NE(added, nullptr);
  // Dropped at once, so that the checks below work on a reference obtained by searching.
  CFRelease(added);

  // Found by the service alone, as the program looks its credentials up.
  std::string password;
  SecKeychainItemRef item = nullptr;
  ASSERT_EQ(find(kService, nullptr, &password, &item), errSecSuccess);
  EXPECT_EQ(password, kPassword);
  std::string account;
  ASSERT_EQ(copy(item, account, password), errSecSuccess);
  EXPECT_EQ(account, kAccount);
  EXPECT_EQ(password, kPassword);

  const std::string new_account = "\xC3\xA9milie";  // émilie
  const std::string new_password = "n\xC3\xA9w \xE2\x9C\x93";
  ASSERT_EQ(modify(item, new_account, &new_password), errSecSuccess);
  // The same reference is read again after the account changed, so it has to follow the item and
  // not its old account name.
  ASSERT_EQ(copy(item, account, password), errSecSuccess);
  EXPECT_EQ(account, new_account);
  EXPECT_EQ(password, new_password);
  // The old account finding nothing shows that the item was changed in place and no second one was
  // added.
  EXPECT_EQ(find(kService, &kAccount, nullptr, nullptr), errSecItemNotFound);
  ASSERT_EQ(find(kService, &new_account, &password, nullptr), errSecSuccess);
  EXPECT_EQ(password, new_password);

  // Only the account changes when no data is given.
  ASSERT_EQ(modify(item, kAccount, nullptr), errSecSuccess);
  ASSERT_EQ(copy(item, account, password), errSecSuccess);
  EXPECT_EQ(account, kAccount);
  EXPECT_EQ(password, new_password);
  CFRelease(item);
}

TEST_F(Keychain, PasswordBytesNeedNotBeText) {
  // The explicit 5 keeps the bytes after the NUL, and the last two are not valid UTF-8.
  const std::string binary("a\0b\xff\xfe", 5);
  ASSERT_EQ(add(kService, "bytes", binary), errSecSuccess);
  std::string password;
  ASSERT_EQ(find(kService, nullptr, &password, nullptr), errSecSuccess);
  EXPECT_EQ(password, binary);
}

TEST_F(Keychain, DuplicatesAreRefused) {
  SecKeychainItemRef first = nullptr;
  ASSERT_EQ(add(kService, "one", "1", &first), errSecSuccess);
  // Service and account together identify an item, so a different password does not make it a new
  // one. The next two adds succeed because one of the two parts differs.
  EXPECT_EQ(add(kService, "one", "other"), errSecDuplicateItem);
  ASSERT_EQ(add(kService, "two", "2"), errSecSuccess);
  ASSERT_EQ(add("other service", "one", "3"), errSecSuccess);

  // Renaming onto another item's service and account is refused and changes nothing.
  EXPECT_EQ(modify(first, "two", nullptr), errSecDuplicateItem);
  std::string account;
  std::string password;
  ASSERT_EQ(copy(first, account, password), errSecSuccess);
  EXPECT_EQ(account, "one");
  EXPECT_EQ(password, "1");
  // Keeping its own account is no conflict.
  EXPECT_EQ(modify(first, "one", nullptr), errSecSuccess);

  // The oldest item answers a search by service alone.
  ASSERT_EQ(find(kService, nullptr, &password, nullptr), errSecSuccess);
  // The item "two" has the same service and would give "2".
  EXPECT_EQ(password, "1");
  CFRelease(first);
}

TEST_F(Keychain, DeletedItemAndMissingItems) {
  SecKeychainItemRef item = nullptr;
  // A failed search must leave the caller's item pointer null.
  EXPECT_EQ(find(kService, nullptr, nullptr, &item), errSecItemNotFound);
  EXPECT_EQ(item, nullptr);
  ASSERT_EQ(add(kService, kAccount, kPassword, &item), errSecSuccess);
  ASSERT_EQ(SecKeychainItemDelete(item), errSecSuccess);
  std::string account;
  std::string password;
  // The reference outlives the stored item, so using it has to give an error of its own instead of
  // errSecItemNotFound.
  EXPECT_EQ(copy(item, account, password), errSecInvalidItemRef);
  EXPECT_EQ(modify(item, "x", nullptr), errSecInvalidItemRef);
  EXPECT_EQ(find(kService, nullptr, nullptr, nullptr), errSecItemNotFound);
  CFRelease(item);
}

TEST_F(Keychain, BadArgumentsAreRefusedBeforeAnyChange) {
  UInt32 length = 0;
  const std::string not_utf8 = "\xff\xfe";
  EXPECT_EQ(SecKeychainFindGenericPassword(nullptr, len(kService), kService.data(), 0, nullptr,
                                           &length, nullptr, nullptr),
            errSecParam);
  // Accounts must be valid UTF-8 without NUL, whereas passwords may hold any bytes, as
  // PasswordBytesNeedNotBeText shows.
  EXPECT_EQ(add(kService, not_utf8, "x"), errSecParam);
  EXPECT_EQ(add(kService, std::string("a\0b", 3), "x"), errSecParam);
  // Its address only serves as a non-null keychain reference that the functions do not know; the
  // other calls pass null.
  int dummy = 0;
  EXPECT_EQ(SecKeychainAddGenericPassword(reinterpret_cast<SecKeychainRef>(&dummy), 1, "s", 1,
                                          "a", 1, "p", nullptr),
            errSecNoSuchKeychain);
  // Neither refused add under kService may have left an item behind.
  EXPECT_EQ(find(kService, nullptr, nullptr, nullptr), errSecItemNotFound);

  SecKeychainItemRef item = nullptr;
  ASSERT_EQ(add(kService, "a", "p", &item), errSecSuccess);
  // An attribute that cannot be read fails the whole call, and list has to stay null so that there
  // is nothing to free.
  UInt32 tags[] = {kSecCreationDateItemAttr};
  SecKeychainAttributeInfo info = {1, tags, nullptr};
  SecKeychainAttributeList* list = nullptr;
  EXPECT_EQ(SecKeychainItemCopyAttributesAndData(item, &info, nullptr, &list, nullptr, nullptr),
            errSecNoSuchAttr);
  EXPECT_EQ(list, nullptr);
  // Writing an unsupported attribute is refused in the same way as reading one.
  SecKeychainAttribute attribute = {kSecCommentItemAttr, 1, const_cast<char*>("c")};
  SecKeychainAttributeList change = {1, &attribute};
  EXPECT_EQ(SecKeychainItemModifyAttributesAndData(item, &change, 0, nullptr), errSecNoSuchAttr);
  EXPECT_EQ(SecKeychainItemModifyAttributesAndData(nullptr, nullptr, 0, nullptr),
            errSecInvalidItemRef);
  CFRelease(item);
}

// Runs this test binary again with a session bus address that leads nowhere.
TEST(NoSecretService, EveryCallFailsCleanlyAndNothingIsWrittenToDisk) {
  // The variable splits this test in two: without it the test prepares and starts a child, with it
  // the calls further down run. It also stops the child from starting another one.
  if (g_getenv("TAVRIN_KEYCHAIN_CHILD") == nullptr) {
    gchar* dir = g_dir_make_tmp("keychain-XXXXXX", nullptr);
    ASSERT_NE(dir, nullptr);
    std::string home = std::string(dir) + "/home";
    ASSERT_EQ(g_mkdir(home.c_str(), 0700), 0);
    // This is a copy, so the parent's own environment stays as it is. g_environ_setenv may move
    // the array, which is why its result is assigned back each time.
    gchar** env = g_get_environ();
    env = g_environ_setenv(env, "TAVRIN_KEYCHAIN_CHILD", "1", TRUE);
    // The path lies in the fresh temporary directory, where nothing listens.
    env = g_environ_setenv(env, "DBUS_SESSION_BUS_ADDRESS",
                           ("unix:path=" + std::string(dir) + "/no-bus").c_str(), TRUE);
    env = g_environ_setenv(env, "HOME", home.c_str(), TRUE);
    // Data, config and runtime paths all point below home, so a fallback file written to one of
    // them would show up in the listing afterwards. None of these directories is created here.
    env = g_environ_setenv(env, "XDG_DATA_HOME", (home + "/data").c_str(), TRUE);
    env = g_environ_setenv(env, "XDG_CONFIG_HOME", (home + "/config").c_str(), TRUE);
    env = g_environ_setenv(env, "XDG_RUNTIME_DIR", (home + "/run").c_str(), TRUE);
    // The link is read in the parent, where it still names the test binary; the spawned command is
    // timeout.
    gchar* self = g_file_read_link("/proc/self/exe", nullptr);
    ASSERT_NE(self, nullptr);
    // The limit of 60 seconds keeps a call that hangs on the missing bus from blocking the whole
    // run. timeout is found through PATH, hence the search flag below.
    const gchar* argv[] = {"timeout", "60", self, "--gtest_filter=NoSecretService.*", nullptr};
    gchar* out = nullptr;
    gint wait_status = 0;
    GError* error = nullptr;
    gboolean spawned =
        g_spawn_sync(nullptr, const_cast<gchar**>(argv), env, G_SPAWN_SEARCH_PATH, nullptr,
                     nullptr, &out, nullptr, &wait_status, &error);
    g_strfreev(env);
    g_free(self);
    ASSERT_TRUE(spawned) << (error ? error->message : "");
    // Fails on a non-zero exit as well as on a signal, so an expired timeout is caught here too.
    EXPECT_TRUE(g_spawn_check_wait_status(wait_status, nullptr)) << out;
    // A zero exit status is not enough, as a run that matched or executed no test also ends with
    // it.
    EXPECT_NE(std::string(out).find("[  PASSED  ] 1 test"), std::string::npos) << out;
    g_free(out);
    // No fallback store: the child's HOME stays empty.
    GDir* listing = g_dir_open(home.c_str(), 0, nullptr);
    ASSERT_NE(listing, nullptr);
    // g_dir_read_name leaves out the dot entries, so null on the first read means an empty
    // directory.
    EXPECT_EQ(g_dir_read_name(listing), nullptr);
    g_dir_close(listing);
    // g_rmdir removes only empty directories, so home has to go before its parent.
    g_rmdir(home.c_str());
    g_rmdir(dir);
    g_free(dir);
    return;
  }
  // From here on the code runs in the child. A missing service has its own status, so a caller can
  // tell it from a keychain that lacks the item.
  EXPECT_EQ(add(kService, kAccount, kPassword), errSecNotAvailable);
  std::string password;
  SecKeychainItemRef item = nullptr;
  EXPECT_EQ(find(kService, nullptr, &password, &item), errSecNotAvailable);
  EXPECT_EQ(item, nullptr);
  // A reference left from a session with a keychain.
  auto* stale = new OpaqueSecKeychainItemRef("/org/freedesktop/secrets/collection/login/1");
  // The item reference itself is well formed, so the three calls below must report the missing
  // service and not errSecInvalidItemRef.
  std::string account;
  EXPECT_EQ(copy(stale, account, password), errSecNotAvailable);
  EXPECT_EQ(modify(stale, "x", &password), errSecNotAvailable);
  EXPECT_EQ(SecKeychainItemDelete(stale), errSecNotAvailable);
  // Releasing the reference has to work without a service as well.
  CFRelease(stale);
}

}  // namespace
