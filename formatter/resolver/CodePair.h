#pragma once

#include "formatter/trans/CodePair.h"

namespace formatter {
namespace resolver {

/// The result of a receive loop: valid when both category and code are non-negative.
class CodePair : public ::formatter::trans::CodePair {
public:
    using ::formatter::trans::CodePair::CodePair;
    CodePair() = default;
    CodePair(const ::formatter::trans::CodePair& other) : ::formatter::trans::CodePair(other) {}

    /// True when category >= 0 and code >= 0.
    virtual explicit operator bool() const { return category >= 0 && code >= 0; }
};

} // namespace resolver
} // namespace formatter
