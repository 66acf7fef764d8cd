/*
 * Walks a group recursively and copies the text of its values into a property tree, values first
 * and sub-groups after. The first failure sets the shared error flag, and every level above
 * returns at once. The flag is never cleared here, so the caller must pass it in as false.
 */
#include "formatter/temp/Generator.h"

#include "formatter/base/Holder.h"
#include "formatter/base/SerializedValue.h"
#include "lib/log/Log.h"

namespace formatter {
namespace temp {

base::StringTree Generator::generate_ptree(const base::Group& group, bool& error)
{
    base::StringTree tree;
    if (!group.valid()) {
        error = true;
        return tree;
    }
    for (const auto& entry : group.get_values()) {
        const auto& value = entry.second.data();
        // The text is refreshed from the concrete value before it is read below, so a changed
        // value is not written with old text.
        if (!value->valid() || !value->get_holder()->update_serialized_from_concrete()) {
            error = true;
            return tree;
        }
        // A dot in the key makes a nested path: "a.b" puts b under a. put() replaces an existing
        // node's data, so of two values with the same key the later one remains.
        tree.put(base::StringTree::path_type(entry.first.str(), '.'), value->get_holder()->get_serialized()->get().str());
    }
    for (const auto& entry : group.get_groups()) {
        const auto& sub_group = entry.second.data();
        if (!sub_group->valid()) {
            lib::log::Log::log(lib::log::Log::ERROR, "%s: Current group is not valid '%s'", "generate_ptree",
                               entry.first.c_str());
            error = true;
            return tree;
        }
        base::StringTree child = generate_ptree(*sub_group, error);
        if (error)
            return tree;
        tree.put_child(base::StringTree::path_type(entry.first.str(), '.'), child);
    }
    return tree;
}

} // namespace temp
} // namespace formatter
