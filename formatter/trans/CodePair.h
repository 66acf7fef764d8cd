#pragma once

namespace formatter {
namespace trans {

/// A (category, code) pair; (-1, -1) means no result.
class CodePair {
public:
    /// No result: (-1, -1).
    CodePair() = default;
    CodePair(int category, int code) : category(category), code(code) {}
    CodePair(const CodePair&) = default;
    CodePair& operator=(const CodePair&) = default;
    virtual ~CodePair() = default;

    int category = -1;
    int code = -1;
};

} // namespace trans
} // namespace formatter
