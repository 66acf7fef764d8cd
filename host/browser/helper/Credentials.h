#pragma once

#include <string>

namespace zeph {
namespace browser {
namespace helper {

/// The proxy credentials as one generic password of the user's keychain, found by its service
/// name alone. Every call may block on the keychain service; call off the UI thread where possible.
class Credentials {
public:
    /// Stores `user` and `password` under `service`: updates the existing item, or adds one.
    /// True when the item was updated or added.
    static bool write(const std::string& service, const std::string& user, const std::string& password);
    /// Reads the item of `service`; true when one was found and its account is UTF-8 text.
    /// `user` and `password` are written only then.
    static bool read(const std::string& service, std::string& user, std::string& password);

    Credentials() = delete;
};

} // namespace helper
} // namespace browser
} // namespace zeph
