#pragma once

#include "formatter/resolver/Formatter.h"

#include <cstddef>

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
    /// The most values (the text's top value, every array element and every object member) that
    /// unserialize() reads. Each value becomes a tree node of a few hundred bytes, so this keeps
    /// the tree of one body near 20 MB whatever the body's length (bench/formatter measures it).
    static constexpr std::size_t max_values = std::size_t(1) << 16;

    ::formatter::base::Bytes serialize(const ::formatter::base::StringTree& tree) override;
    /// Throws std::runtime_error for malformed text, for nesting deeper than max_depth and for more
    /// than max_values values; both bounds are checked before any node is made.
    ::formatter::base::StringTree unserialize(const ::formatter::base::Bytes& bytes) override;
};

} // namespace formatter
} // namespace resolver
} // namespace formatter
