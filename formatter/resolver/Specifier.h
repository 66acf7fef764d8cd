#pragma once

#include "formatter/parser/Specifier.h"

#include <string>

namespace formatter {
namespace resolver {

/// A selector with key lookup by operator[].
class Specifier : public ::formatter::parser::Specifier {
public:
    using ::formatter::parser::Specifier::Specifier;
    Specifier() = default;
    /// Takes over the selection of `other`.
    Specifier(const ::formatter::parser::Specifier& other) : ::formatter::parser::Specifier(other) {}

    /// The sub-group or value of `key`, or nothing.
    Specifier operator[](const std::string& key) const { return Specifier(find(key)); }
};

} // namespace resolver
} // namespace formatter
