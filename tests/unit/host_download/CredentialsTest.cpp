// The proxy credentials helper against a real gnome-keyring (run under scripts/with-display.sh),
// and, in a second run, without any Secret Service.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TestKeyring.h"
#include "browser/helper/Credentials.h"
#include "security/Security.h"

using zeph::browser::helper::Credentials;

namespace {

const std::string kService = "Corvantis / Proxy Credentials";
const std::string kOther = "Another Service";

// The same program runs twice, and this variable decides which half of the tests is skipped.
bool no_service_run() { return std::getenv("TAVRIN_CREDENTIALS_NO_SERVICE") != nullptr; }

// Asks the keychain directly, past Credentials, for one account of a service. The null outputs
// mean that only the status is of interest.
OSStatus find(const std::string& service, const std::string& account) {
    return SecKeychainFindGenericPassword(nullptr, static_cast<UInt32>(service.size()), service.data(),
                                          static_cast<UInt32>(account.size()), account.data(), nullptr, nullptr,
                                          nullptr);
}

// Each test starts without items of its services.
class CredentialsStore : public ::testing::Test {
protected:
    void SetUp() override {
        if (no_service_run()) {
            GTEST_SKIP() << "this run has no Secret Service";
        }
        // Static, so the wait happens once per process and later tests reuse its result.
        static const OSStatus keyring = tavrin::test::wait_for_keyring();
        ASSERT_EQ(keyring, errSecSuccess) << "the test keyring never took an item";
        // Cleared before each test and not after it, so items left by an aborted run do no harm.
        ASSERT_TRUE(tavrin::test::delete_items(kService));
        ASSERT_TRUE(tavrin::test::delete_items(kOther));
    }
};

TEST_F(CredentialsStore, ReadWithoutItemFailsAndLeavesTheOutputs) {
    // Filled beforehand, because a failed read must leave the caller's strings alone.
    std::string user = "unchanged";
    std::string password = "unchanged";
    EXPECT_FALSE(Credentials::read(kService, user, password));
    EXPECT_EQ(user, "unchanged");
    EXPECT_EQ(password, "unchanged");
}

TEST_F(CredentialsStore, WrittenCredentialsReadBackWhole) {
    struct Case {
        std::string user;
        std::string password;
    };
    // Covers plain text, UTF-8 characters of two to four bytes, a four-byte password with a zero
    // byte and a byte that is not valid UTF-8, and an empty password, which must read back as
    // success and not as a missing item.
    const Case cases[] = {
        {"user", "password"},
        {"J\xC3\xBCrgen \xC3\x96l\xC3\x9F \xE6\x97\xA5\xE6\x9C\xAC", "p\xC3\xA4ss \xE2\x82\xAC \xF0\x9F\x99\x82"},
        {"bytes", std::string("a\0b\xff", 4)},
        {"empty password", ""},
    };
    for (const Case& c : cases) {
        // All cases use one service, so each write after the first replaces the item of the case
        // before.
        ASSERT_TRUE(Credentials::write(kService, c.user, c.password)) << c.user;
        std::string user;
        std::string password;
        ASSERT_TRUE(Credentials::read(kService, user, password)) << c.user;
        EXPECT_EQ(user, c.user);
        EXPECT_EQ(password, c.password) << c.user;
    }
}

TEST_F(CredentialsStore, SecondWriteUpdatesTheOneItem) {
    // The two writes differ in the account as well, so the existing item has to be found by its
    // service alone.
    ASSERT_TRUE(Credentials::write(kService, "first", "one"));
    ASSERT_TRUE(Credentials::write(kService, "second", "two"));
    // The first account is gone: the item was changed, not joined by a second one.
    EXPECT_EQ(find(kService, "first"), errSecItemNotFound);
    // Together with the failed search for "first" this shows that the account name itself was
    // changed, not just the password.
    EXPECT_EQ(find(kService, "second"), errSecSuccess);
    std::string user;
    std::string password;
    ASSERT_TRUE(Credentials::read(kService, user, password));
    EXPECT_EQ(user, "second");
    EXPECT_EQ(password, "two");
}

TEST_F(CredentialsStore, ServicesAreApart) {
    // Written first, so the failing read below happens in a store that is not empty and must not
    // return this item.
    ASSERT_TRUE(Credentials::write(kOther, "elsewhere", "secret"));
    std::string user;
    std::string password;
    EXPECT_FALSE(Credentials::read(kService, user, password));
    ASSERT_TRUE(Credentials::write(kService, "proxy user", "proxy password"));
    // Read after both services were written, which shows that the second write left the first item
    // alone.
    ASSERT_TRUE(Credentials::read(kOther, user, password));
    EXPECT_EQ(user, "elsewhere");
    EXPECT_EQ(password, "secret");
}

// Does not use the fixture, whose SetUp would skip it in exactly the run it is meant for.
TEST(CredentialsWithoutService, ReadAndWriteFailCleanly) {
    if (!no_service_run()) {
        GTEST_SKIP() << "runs in the no-service run only";
    }
    // Without a service the result is a plain false, and the read below keeps its outputs just as
    // it does for a missing item.
    EXPECT_FALSE(Credentials::write(kService, "user", "password"));
    std::string user = "unchanged";
    std::string password = "unchanged";
    EXPECT_FALSE(Credentials::read(kService, user, password));
    EXPECT_EQ(user, "unchanged");
    EXPECT_EQ(password, "unchanged");
}

}  // namespace
