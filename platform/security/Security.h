#pragma once
/// The keychain interface: generic passwords over the Secret Service.

#include "security/CFBase.h"
#include "security/SecBase.h"
#include "security/SecKeychain.h"
#include "security/SecKeychainItem.h"
