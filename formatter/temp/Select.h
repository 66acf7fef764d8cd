#pragma once

#include "formatter/base/Group.h"
#include "formatter/base/Holder.h"
#include "formatter/base/Value.h"
#include "formatter/temp/value/ConcreteValue.h"

#include <memory>
#include <stdexcept>

namespace formatter {
namespace temp {

/// A cursor on one group, one value or nothing of a message; copies share what they select.
class Select {
public:
    /// Selects nothing.
    Select() = default;
    /// Selects a group.
    explicit Select(std::shared_ptr<base::Group> group) : group(std::move(group)) {}
    /// Selects a value.
    explicit Select(std::shared_ptr<base::Value> value) : value(std::move(value)) {}
    Select(const Select&) = default;
    Select(Select&&) = default;
    Select& operator=(const Select&) = default;
    Select& operator=(Select&&) = default;

    /// The first sub-group of the selected group under the key text of `key`, or nothing.
    virtual Select find_group(const base::Value& key) const;
    /// The first value of the selected group under the key text of `key`, or nothing.
    virtual Select find_value(const base::Value& key) const;

    /// A copy of the selected value's content. Throws "Value cannot be casted" when no value is
    /// selected and "Cannot cast value. Bad Type" when it is not a V.
    template <typename V>
    typename V::value_type get() const
    {
        if (!value)
            throw std::runtime_error("Value cannot be casted");
        auto typed = std::dynamic_pointer_cast<V>(value);
        if (!typed)
            throw std::runtime_error("Cannot cast value. Bad Type");
        return typed->get();
    }

    /// Sets the selected value's content to that of `source` and refreshes its text. Throws
    /// "Invalid type" when no value of that class is selected.
    template <typename T, typename Trait>
    bool set(const value::ConcreteValue<T, Trait>& source) const
    {
        auto typed = std::dynamic_pointer_cast<value::ConcreteValue<T, Trait>>(value);
        if (!typed)
            throw std::runtime_error("Invalid type");
        typed->set(source.get());
        typed->get_holder()->update_serialized_from_concrete();
        return true;
    }

    /// The selected group, or empty.
    std::shared_ptr<base::Group> get_group() const { return group; }
    /// The selected value, or empty.
    std::shared_ptr<base::Value> get_value() const { return value; }
    /// True when neither a group nor a value is selected.
    bool selects_nothing() const { return !group && !value; }

protected:
    std::shared_ptr<base::Group> group;
    std::shared_ptr<base::Value> value;
};

} // namespace temp
} // namespace formatter
