/*
 * Stores values and sub-groups in two separate trees and copies them deeply. Values are cloned
 * through their holders, which keeps their concrete type, while sub-groups are rebuilt by the copy
 * constructor, level by level. Construction and assignment share the same appending helpers.
 */
#include "formatter/base/Group.h"

#include "formatter/base/Holder.h"
#include "formatter/base/SerializedValue.h"

namespace formatter {
namespace base {

Group::Group(const Group& other)
{
    copy_values(other);
    copy_groups(other);
}

Group& Group::operator=(const Group& other)
{
    if (this == &other) {
        // Appending a group to itself must copy a snapshot, not the entries being appended.
        const Group snapshot(other);
        copy_values(snapshot);
        copy_groups(snapshot);
        return *this;
    }
    // With "a" present on both sides, the result has two "a" entries and find_value still returns
    // the old one.
    copy_values(other);
    copy_groups(other);
    return *this;
}

bool Group::is_empty() const
{
    return values.empty() && groups.empty();
}

bool Group::valid() const
{
    return true;
}

Text Group::generate_key(const Value& value)
{
    auto holder = value.get_holder();
    // The text is converted only on request, so without this refresh a new value would give an
    // empty key.
    holder->update_serialized_from_concrete();
    return holder->get_serialized()->get();
}

void Group::copy_values(const Group& other)
{
    for (const auto& entry : other.values)
        add_value(entry.first, entry.second.data()->get_holder()->clone_concrete());
}

void Group::copy_groups(const Group& other)
{
    for (const auto& entry : other.groups)
        add_group(entry.first, std::make_shared<Group>(*entry.second.data()));
}

std::shared_ptr<Value> Group::find_value(const Text& key) const
{
    auto found = values.find(key);
    // A keyed search returns an associative iterator, which must be compared with not_found(), not
    // end().
    if (found == values.not_found())
        return nullptr;
    return found->second.data();
}

std::shared_ptr<Group> Group::find_group(const Text& key) const
{
    auto found = groups.find(key);
    if (found == groups.not_found())
        return nullptr;
    return found->second.data();
}

void Group::add_value(const Text& key, std::shared_ptr<Value> value)
{
    values.push_back(ValueTree::value_type(key, ValueTree(std::move(value))));
}

void Group::add_group(const Text& key, std::shared_ptr<Group> group)
{
    groups.push_back(GroupTree::value_type(key, GroupTree(std::move(group))));
}

} // namespace base
} // namespace formatter
