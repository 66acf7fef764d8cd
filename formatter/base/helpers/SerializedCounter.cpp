/*
 * Wraps the number in a temporary unsigned value and reuses the group's key conversion; the
 * counter itself does not advance.
 */
#include "formatter/base/helpers/SerializedCounter.h"

#include "formatter/base/Group.h"
#include "formatter/temp/value/Values.h"

namespace formatter {
namespace base {
namespace helpers {

SerializedValue SerializedCounter::serialize() const
{
    return SerializedValue(Group::generate_key(temp::value::UnsignedValue(counter)));
}

} // namespace helpers
} // namespace base
} // namespace formatter
