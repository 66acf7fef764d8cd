/*
 * Parses incoming data into the message of a response and records which item was accepted. A plain
 * group is parsed directly; a complex is parsed through its alternatives, and the accepted one is
 * then assigned to the alternatives group.
 */
#include "formatter/trans/processer/Response.h"

#include "formatter/parser/Group.h"
#include "formatter/parser/modifier/DynamicList.h"
#include "formatter/parser/parser/DefaultParser.h"
#include "formatter/trans/Complex.h"
#include "formatter/trans/Item.h"

#include <stdexcept>

namespace formatter {
namespace trans {
namespace processer {

int Response::accept_group(const base::StringTree& data)
{
    parser::parser::DefaultParser parser;
    const int result = parser.parse(data, group);
    // A refused message leaves category and code as they were; so does an accepted group that is
    // not an Item.
    if (result != 0)
        return result;
    if (const auto* item = dynamic_cast<const Item*>(group.get())) {
        category = item->category();
        code = item->code();
    }
    return 0;
}

int Response::accept_complex(const base::StringTree& data)
{
    std::shared_ptr<base::Group> alternatives = complex ? complex->result() : nullptr;
    auto parser_group = std::dynamic_pointer_cast<parser::Group>(alternatives);
    // Reached when complex is null or its alternatives are not a parser group.
    if (!parser_group)
        throw std::runtime_error("Cannot select accepted group!");

    parser::Parser parser = parser_group->parser();
    const int result = parser.parse(data, parser_group);
    if (result != 0)
        return result;

    auto accepted = parser.get_accepted();
    if (!accepted)
        throw std::runtime_error("No accepted groups, cannot continue");
    // An empty list still counts as accepted, with category and code unchanged.
    if (accepted->get_list().empty())
        return 0;
    auto first = accepted->get_list().front();
    const auto* item = dynamic_cast<const Item*>(first.get());
    if (!item)
        throw std::runtime_error("Cannot found VirtualItem class in Accepted elements");
    category = item->category();
    code = item->code();
    // The qualified call assigns through the base Group, so result() keeps returning the same
    // object.
    parser_group->base::Group::operator=(*first);
    parser_group->mark_as_valid();
    return 0;
}

} // namespace processer
} // namespace trans
} // namespace formatter
