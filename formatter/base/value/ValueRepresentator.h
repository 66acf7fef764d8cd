#pragma once

namespace formatter {
namespace base {
namespace value {

/// The typed content of a value.
template <typename T>
class ValueRepresentator {
public:
    virtual ~ValueRepresentator() = default;

    /// The content; the type's empty content until set.
    T content{};
};

} // namespace value
} // namespace base
} // namespace formatter
