/*
 * Looks up one step of a message path by key text; a miss gives an empty Select, so chained
 * lookups run on and the failure shows only in get() or set().
 */
#include "formatter/temp/Select.h"

namespace formatter {
namespace temp {

Select Select::find_group(const base::Value& key) const
{
    if (!group || group->is_empty())
        return Select();
    auto found = group->find_group(base::Group::generate_key(key));
    return found ? Select(found) : Select();
}

Select Select::find_value(const base::Value& key) const
{
    if (!group || group->is_empty())
        return Select();
    auto found = group->find_value(base::Group::generate_key(key));
    return found ? Select(found) : Select();
}

} // namespace temp
} // namespace formatter
