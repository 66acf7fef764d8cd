#pragma once

#include "formatter/base/value/ConcreteValue.h"

namespace formatter {
namespace temp {
namespace value {

/// A template value: valid only once its content was given.
template <typename T, typename Trait>
class ConcreteValue : public base::value::ConcreteValue<T, Trait> {
public:
    using base::value::ConcreteValue<T, Trait>::ConcreteValue;
    ConcreteValue() = default;
    ConcreteValue(const ConcreteValue&) = default;
    ConcreteValue& operator=(const ConcreteValue&) = default;
    ~ConcreteValue() override = default;

    /// The set flag.
    bool valid() const override { return this->get_representator()->is_set; }
};

} // namespace value
} // namespace temp
} // namespace formatter
