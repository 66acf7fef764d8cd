#pragma once

#include "formatter/base/Types.h"

namespace formatter {
namespace base {

/// Converts between a typed content and its text; errors are reported through `error`.
template <typename T>
class TypeBridge {
public:
    /// The text of `value`; sets `error` when it cannot be written.
    virtual Text concrete_to_serialized(const T& value, bool& error) const = 0;
    /// The content read from `text`; sets `error` (and the result is not to be used) when unreadable.
    virtual T serialized_to_concrete(const Text& text, bool& error) const = 0;

protected:
    ~TypeBridge() = default;
};

} // namespace base
} // namespace formatter
