#pragma once

#include "formatter/parser/Parser.h"

#include <memory>

namespace formatter {
namespace parser {
class Group;

namespace parser {

/// Checks a received string tree against a template and writes the received texts into it.
///
/// Codes: 0 fits; 1 a value's key is missing; 2 a value's entry is a non-empty object or array;
/// 3 a value's text cannot be converted; 4 a sub-group's key is missing; 5 a sub-group's entry is a
/// text or empty; 10 a list group has an element that does not fit; 11 no alternative of a OneOf
/// fits; 123 / 124 the received object has another number of entries (without / with
/// sub-groups); a sub-group's own code passes unchanged.
class DefaultParser : public Parser {
public:
    DefaultParser();
    ~DefaultParser() override = default;

    int parse(const base::StringTree& tree, std::shared_ptr<base::Group> group) override;
    std::shared_ptr<modifier::DynamicList> get_accepted() override;
    /// Parses every element of `group` against the whole tree with the group's own parser.
    virtual int parse_parser_group(const base::StringTree& tree, std::shared_ptr<Group> group);
    /// Checks and fills a template group.
    virtual int single_parse(const base::StringTree& tree, std::shared_ptr<base::Group> group);

private:
    std::shared_ptr<modifier::DynamicList> accepted;
};

} // namespace parser
} // namespace parser
} // namespace formatter
