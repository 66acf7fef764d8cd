#pragma once

#include "formatter/base/Types.h"

namespace formatter {
namespace resolver {

/// Turns a string tree into message bytes and back.
class Formatter {
public:
    /// The bytes of `tree`.
    virtual ::formatter::base::Bytes serialize(const ::formatter::base::StringTree& tree) = 0;
    /// The tree of `bytes`; throws a std::runtime_error for malformed input.
    virtual ::formatter::base::StringTree unserialize(const ::formatter::base::Bytes& bytes) = 0;
    virtual ~Formatter() = default;
};

} // namespace resolver
} // namespace formatter
