#pragma once

#include <string_view>

namespace zeph {
namespace shared_storage {

/// The source of a put: hands the store the bytes to write.
class SerializationInterface {
public:
    virtual ~SerializationInterface() = default;

    /// The bytes to store; the view must stay valid until the put returns.
    virtual std::string_view serialize() const = 0;
};

} // namespace shared_storage
} // namespace zeph
