#pragma once

#include "formatter/base/Group.h"
#include "formatter/base/helpers/SerializedCounter.h"

namespace formatter {
namespace base {
namespace group {

/// A group whose values are keyed "0", "1", ... in the order of the set calls.
class Array : public Group {
public:
    /// The next key: the counter's text, after which the counter grows by one.
    virtual Text default_key_generator();
    /// Appends a clone of `value` under the next key.
    void set(const Value& value);

private:
    helpers::SerializedCounter counter;
};

} // namespace group
} // namespace base
} // namespace formatter
