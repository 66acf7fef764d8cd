#pragma once

#include "formatter/base/Types.h"
#include "formatter/base/Value.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/string_path.hpp>

#include <memory>

namespace boost {
namespace property_tree {
/// Paths over the message tree's text type (only the keyed children of a group's roots are used).
template <>
struct path_of<formatter::base::Text> {
    typedef string_path<formatter::base::Text, id_translator<formatter::base::Text>> type;
};
} // namespace property_tree
} // namespace boost

namespace formatter {
namespace base {

/// Named values and named sub-groups, each kept in insertion order; a lookup by key finds the
/// first entry of that key. Assignment appends copies and never removes.
class Group {
public:
    /// Children hold the sub-groups; the root's own data stays empty.
    using GroupTree = boost::property_tree::basic_ptree<Text, std::shared_ptr<Group>>;
    /// Children hold the values; the root's own data stays empty.
    using ValueTree = boost::property_tree::basic_ptree<Text, std::shared_ptr<Value>>;

    /// An empty group.
    Group() = default;
    /// A deep copy of `other` (values cloned, sub-groups copied as plain groups).
    Group(const Group& other);
    /// Appends deep copies of `other`'s values and sub-groups to this group's own.
    Group& operator=(const Group& other);
    virtual ~Group() = default;

    /// True when the group holds neither values nor sub-groups.
    virtual bool is_empty() const;
    /// Whether the group may be sent; plain groups always may.
    virtual bool valid() const;

    /// The key text of a value: its serialized text after a refresh from the typed form.
    static Text generate_key(const Value& value);

    /// Appends clones of `other`'s values under the same keys.
    void copy_values(const Group& other);
    /// Appends plain-group deep copies of `other`'s sub-groups under the same keys.
    void copy_groups(const Group& other);

    /// The first value stored under `key`, or empty.
    std::shared_ptr<Value> find_value(const Text& key) const;
    /// The first sub-group stored under `key`, or empty.
    std::shared_ptr<Group> find_group(const Text& key) const;

    /// The values in insertion order.
    const ValueTree& get_values() const { return values; }
    /// The sub-groups in insertion order.
    const GroupTree& get_groups() const { return groups; }

protected:
    /// Appends `value` under `key` (an existing entry of the key stays first).
    void add_value(const Text& key, std::shared_ptr<Value> value);
    /// Appends `group` under `key`.
    void add_group(const Text& key, std::shared_ptr<Group> group);

    GroupTree groups;
    ValueTree values;
};

} // namespace base
} // namespace formatter
