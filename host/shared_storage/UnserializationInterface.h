#pragma once

#include <string_view>

namespace zeph {
namespace shared_storage {

/// The target of a get: receives the bytes that were read.
class UnserializationInterface {
public:
    virtual ~UnserializationInterface() = default;

    /// Receives the bytes read; the view points into the store's buffer and stays valid until the
    /// store's next get.
    virtual void unserialize(const std::string_view& data) = 0;
};

} // namespace shared_storage
} // namespace zeph
