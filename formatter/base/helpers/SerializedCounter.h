#pragma once

#include "formatter/base/SerializedValue.h"

namespace formatter {
namespace base {
namespace helpers {

/// The counter behind an array's keys "0", "1", ...
class SerializedCounter {
public:
    /// The decimal text of the counter.
    SerializedValue serialize() const;

    /// The next key's number; wraps to 0 after 4294967295.
    unsigned int counter = 0;
};

} // namespace helpers
} // namespace base
} // namespace formatter
