/*
 * Appends cloned values under counter keys, so setting the same value twice makes two independent
 * entries.
 */
#include "formatter/base/group/Array.h"

#include "formatter/base/Holder.h"

namespace formatter {
namespace base {
namespace group {

Text Array::default_key_generator()
{
    // Taken before the increment, so numbering starts at "0".
    Text key = counter.serialize().get();
    ++counter.counter;
    return key;
}

void Array::set(const Value& value)
{
    const Text key = default_key_generator();
    add_value(key, value.get_holder()->clone_concrete());
}

} // namespace group
} // namespace base
} // namespace formatter
