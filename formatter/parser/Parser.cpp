/*
 * Forwards parsing and the accepted list to the held implementation, and throws std::logic_error
 * when the handle is empty.
 */
#include "formatter/parser/Parser.h"

#include "formatter/parser/modifier/DynamicList.h"

#include <stdexcept>

namespace formatter {
namespace parser {

int Parser::parse(const base::StringTree& tree, std::shared_ptr<base::Group> group)
{
    if (!implementation)
        throw std::logic_error("Parser: no implementation");
    return implementation->parse(tree, std::move(group));
}

std::shared_ptr<modifier::DynamicList> Parser::get_accepted()
{
    if (!implementation)
        throw std::logic_error("Parser: no implementation");
    return implementation->get_accepted();
}

void Parser::push_accepted(std::shared_ptr<base::Group> group)
{
    // get_accepted() is virtual: an implementation appends to its own list, a handle to that of
    // its implementation.
    get_accepted()->push_back(std::move(group));
}

} // namespace parser
} // namespace formatter
