#pragma once

#include "formatter/resolver/Formatter.h"

namespace formatter {
namespace resolver {
namespace formatter {

/// Compact JSON: no whitespace between tokens, every leaf a string, the solidus written "\/",
/// control bytes escaped, other bytes (UTF-8 included) copied, one line feed at the end.
class JSON : public ::formatter::resolver::Formatter {
public:
    ::formatter::base::Bytes serialize(const ::formatter::base::StringTree& tree) override;
    ::formatter::base::StringTree unserialize(const ::formatter::base::Bytes& bytes) override;
};

} // namespace formatter
} // namespace resolver
} // namespace formatter
