#pragma once

#include "formatter/temp/value/ValueRepresentator.h"

namespace formatter {
namespace temp {
namespace value {
template <typename T, typename Trait>
class ConcreteValue;
} // namespace value

/// Policy of template values: content and set flag.
template <typename T, typename Bridge>
struct Trait {
    using value_type = T;
    using bridge_type = Bridge;
    using representator_type = value::ValueRepresentator<T>;
    /// The class of the values that use this trait.
    using concrete_type = value::ConcreteValue<T, Trait>;

    /// Records that the content was given.
    static void mark_set(representator_type& representator) { representator.is_set = true; }
};

} // namespace temp
} // namespace formatter
