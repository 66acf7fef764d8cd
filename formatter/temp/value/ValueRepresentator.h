#pragma once

#include "formatter/base/value/ValueRepresentator.h"

namespace formatter {
namespace temp {
namespace value {

/// The content of a template value and whether it was ever given.
template <typename T>
class ValueRepresentator : public base::value::ValueRepresentator<T> {
public:
    /// True once a content was given; never cleared.
    bool is_set = false;
};

} // namespace value
} // namespace temp
} // namespace formatter
