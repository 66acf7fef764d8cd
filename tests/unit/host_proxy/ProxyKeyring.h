#pragma once

// The private keyring of scripts/with-display.sh, emptied of the proxy item before each test.

#include <gtest/gtest.h>

#include <string>

#include "TestKeyring.h"
#include "browser/v8/callback/ProxyCallback.h"
#include "security/Security.h"

namespace ptest {

/// Whether an item of `service` has this account.
inline bool has_account(const std::string& service, const std::string& account) {
    return SecKeychainFindGenericPassword(nullptr, static_cast<UInt32>(service.size()), service.data(),
                                          static_cast<UInt32>(account.size()), account.data(), nullptr, nullptr,
                                          nullptr) == errSecSuccess;
}

/// Each test starts with a working keyring that holds no proxy item.
class KeyringTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const OSStatus keyring = tavrin::test::wait_for_keyring();
        ASSERT_EQ(keyring, errSecSuccess) << "the test keyring never took an item";
        ASSERT_TRUE(tavrin::test::delete_items(zeph::browser::v8::callback::ProxyCallback::credentials_service));
    }
};

} // namespace ptest
