#pragma once

#include "lib/types/MyVectorBasic.h"

#include <memory>
#include <string>
#include <utility>

namespace lib {
namespace net {

/// One message body in transit (without its header).
struct Packet {
    using buffer_type = lib::types::MyVectorBasic<char>;

    /// An empty body.
    Packet() : data(std::make_shared<buffer_type>()) {}
    /// Shares the given bytes; an empty pointer is treated as an empty body.
    explicit Packet(std::shared_ptr<buffer_type> bytes) : data(bytes ? std::move(bytes) : std::make_shared<buffer_type>()) {}
    /// Copies the bytes of a string.
    explicit Packet(const std::string& text) : data(std::make_shared<buffer_type>(text)) {}

    /// The body bytes; never empty pointer when made by the constructors above.
    std::shared_ptr<buffer_type> data;
};

} // namespace net
} // namespace lib
