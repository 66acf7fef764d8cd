/*
 * Matches a received tree against a group and writes the received texts into the group's values.
 * parse() sends parser groups to an element-by-element check and other groups to a key-by-key
 * check, which calls parse() again for sub-groups. The first mismatch ends a key-by-key check, and
 * values filled before it keep their new content. Accepted elements and sub-groups are recorded,
 * but the group passed in by the caller is not.
 */
#include "formatter/parser/parser/DefaultParser.h"

#include "formatter/base/Holder.h"
#include "formatter/base/SerializedValue.h"
#include "formatter/parser/Group.h"
#include "formatter/parser/modifier/DynamicList.h"

namespace formatter {
namespace parser {
namespace parser {

DefaultParser::DefaultParser() : accepted(std::make_shared<modifier::DynamicList>()) {}

int DefaultParser::parse(const base::StringTree& tree, std::shared_ptr<base::Group> group)
{
    if (auto parser_group = std::dynamic_pointer_cast<Group>(group))
        return parse_parser_group(tree, parser_group);
    return single_parse(tree, group);
}

std::shared_ptr<modifier::DynamicList> DefaultParser::get_accepted()
{
    return accepted;
}

int DefaultParser::parse_parser_group(const base::StringTree& tree, std::shared_ptr<Group> group)
{
    Iterator it = group->begin();
    // A group without elements accepts nothing: a OneOf has no alternative that fits, a list has
    // no element that fails.
    if (it.end())
        return group->error_handle() == 0 ? 0 : 11;

    // With the default Group::parser() this is a separate parser, so sub-groups accepted inside an
    // element land in its list, not in this one.
    Parser element_parser = group->parser();
    bool failed = false;
    bool any_accepted = false;
    do {
        auto element = it.data();
        if (element_parser.parse(tree, element) == 0) {
            push_accepted(element);
            any_accepted = true;
        } else {
            // The loop goes on after a failure, since a later alternative may still fit.
            failed = true;
        }
        it = it.next();
    } while (!it.end());

    if (!failed)
        return 0;
    if (group->error_handle() == 0)
        return 10;
    return any_accepted ? 0 : 11;
}

int DefaultParser::single_parse(const base::StringTree& tree, std::shared_ptr<base::Group> group)
{
    std::size_t count = 0;
    for (const auto& entry : group->get_values()) {
        auto found = tree.find(entry.first.str());
        if (found == tree.not_found())
            return 1;
        // empty() asks for child entries, not text: a value must have none, a sub-group at least
        // one.
        if (!found->second.empty())
            return 2;
        auto holder = entry.second.data()->get_holder();
        // The text must be stored first, because the conversion reads it from the holder.
        holder->get_serialized()->set(base::Text(found->second.data()));
        if (!holder->update_concrete_from_serialized())
            return 3;
        ++count;
    }
    if (group->get_groups().empty())
        return tree.size() == count ? 0 : 123;

    for (const auto& entry : group->get_groups()) {
        auto found = tree.find(entry.first.str());
        if (found == tree.not_found())
            return 4;
        if (found->second.empty())
            return 5;
        const int code = parse(found->second, entry.second.data());
        if (code != 0)
            return code;
        // Recorded after the nested parse, so inner groups precede the group that contains them.
        push_accepted(entry.second.data());
        ++count;
    }
    // Every template key was found, so a differing size means extra entries: three matches against
    // four entries give 124.
    return tree.size() == count ? 0 : 124;
}

} // namespace parser
} // namespace parser
} // namespace formatter
