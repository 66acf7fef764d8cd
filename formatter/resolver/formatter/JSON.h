#pragma once

#include "formatter/resolver/Formatter.h"

namespace formatter {
namespace resolver {
namespace formatter {

/// Compact JSON: no whitespace between tokens, every leaf a string, the solidus written "\/",
/// control bytes escaped, other bytes (UTF-8 included) copied, one line feed at the end.
class JSON : public ::formatter::resolver::Formatter {
public:
    /// The deepest nesting of objects and arrays that unserialize() reads; the reader descends
    /// recursively, so a deeper text would exhaust the stack.
    static constexpr unsigned max_depth = 64;

    ::formatter::base::Bytes serialize(const ::formatter::base::StringTree& tree) override;
    /// Throws std::runtime_error for malformed text and for nesting deeper than max_depth.
    ::formatter::base::StringTree unserialize(const ::formatter::base::Bytes& bytes) override;
};

} // namespace formatter
} // namespace resolver
} // namespace formatter
