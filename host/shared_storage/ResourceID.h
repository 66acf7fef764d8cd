#pragma once

#include <string_view>

namespace zeph {
namespace shared_storage {

/// The address of one stored value: a namespace and a key. Both are views into texts that the
/// caller owns and keeps alive while the ID is used.
class ResourceID {
public:
    /// Takes the namespace and the key. Each must be all ASCII letters or all ASCII digits (an empty
    /// text passes); otherwise throws std::runtime_error "Namespace constraint violation!" or
    /// "Key constraint violation!", the namespace being checked first.
    ResourceID(const std::string_view& name_space, const std::string_view& key);

    /// The namespace: one directory below the storage directory.
    std::string_view get_namespace() const { return name_space_; }
    /// The key: one file in the namespace's directory.
    std::string_view get_key() const { return key_; }

private:
    std::string_view name_space_;
    std::string_view key_;
};

} // namespace shared_storage
} // namespace zeph
