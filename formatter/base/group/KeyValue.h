#pragma once

#include "formatter/base/Group.h"

namespace formatter {
namespace base {
namespace group {

/// A group whose values are stored under given keys.
class KeyValue : public Group {
public:
    /// Appends a clone of `value` under the key text of `key`; an existing entry stays first.
    void set(const Value& key, const Value& value);
};

} // namespace group
} // namespace base
} // namespace formatter
