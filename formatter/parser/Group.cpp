/*
 * Supplies a parser group's defaults: invalid until marked, a new parser with an empty accepted
 * list per call, and every element required to fit.
 */
#include "formatter/parser/Group.h"

#include "formatter/parser/parser/DefaultParser.h"

namespace formatter {
namespace parser {

bool Group::valid() const
{
    return valid_flag;
}

void Group::mark_as_valid()
{
    valid_flag = true;
}

Parser Group::parser()
{
    return Parser(std::make_shared<::formatter::parser::parser::DefaultParser>());
}

int Group::error_handle()
{
    return 0;
}

} // namespace parser
} // namespace formatter
