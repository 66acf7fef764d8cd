#pragma once

#include "formatter/base/group/KeyValue.h"
#include "formatter/temp/Template.h"
#include "formatter/temp/value/Values.h"

#include <string>

namespace formatter {
namespace temp {
namespace group {

/// Base of key/value message templates: the constructor of a template sets its keys.
template <typename K>
class KeyValue : public base::group::KeyValue, public Template {
public:
    KeyValue() = default;
    ~KeyValue() override = default;

    base::Group& get() override { return *this; }

    /// Appends a clone of `value` under the text `key`, byte for byte.
    template <typename V>
    void set(const K& key, const V& value)
    {
        base::group::KeyValue::set(value::StringValue(key), value);
    }
};

} // namespace group
} // namespace temp
} // namespace formatter
