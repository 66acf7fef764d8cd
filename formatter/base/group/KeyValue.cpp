#include "formatter/base/group/KeyValue.h"

#include "formatter/base/Holder.h"

namespace formatter {
namespace base {
namespace group {

void KeyValue::set(const Value& key, const Value& value)
{
    add_value(generate_key(key), value.get_holder()->clone_concrete());
}

} // namespace group
} // namespace base
} // namespace formatter
