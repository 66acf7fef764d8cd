#pragma once

#include "formatter/temp/Select.h"
#include "formatter/temp/value/Values.h"

namespace formatter {
namespace temp {
namespace select {

/// A selector whose lookup by key prefers sub-groups over values of the same key.
template <typename K>
class PrioritySelect : public Select {
public:
    using Select::Select;
    PrioritySelect() = default;
    /// Takes over the selection of `other`.
    PrioritySelect(const Select& other) : Select(other) {}

    /// The sub-group of `key`, else the value of `key`, else nothing.
    PrioritySelect find(const K& key) const
    {
        const value::StringValue key_value(key);
        Select found = find_group(key_value);
        if (found.selects_nothing())
            found = find_value(key_value);
        return PrioritySelect(found);
    }
};

} // namespace select
} // namespace temp
} // namespace formatter
