#pragma once

#include "formatter/base/value/ValueRepresentator.h"

namespace formatter {
namespace base {
namespace value {
template <typename T, typename Trait>
class ConcreteValue;
} // namespace value

/// Policy of plain values: content only, no set flag.
template <typename T, typename Bridge>
struct Trait {
    using value_type = T;
    using bridge_type = Bridge;
    using representator_type = value::ValueRepresentator<T>;
    /// The class of the values that use this trait.
    using concrete_type = value::ConcreteValue<T, Trait>;

    /// Records that the content was given (plain values do not track it).
    static void mark_set(representator_type&) {}
};

} // namespace base
} // namespace formatter
