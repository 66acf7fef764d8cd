#pragma once

#include "formatter/base/Types.h"

#include <memory>

namespace formatter {
namespace base {
class Group;
} // namespace base

namespace parser {
namespace modifier {
class DynamicList;
} // namespace modifier

/// The parser interface and a handle on an implementation (copies share the implementation).
class Parser {
public:
    /// A handle on `implementation`.
    explicit Parser(std::shared_ptr<Parser> implementation) : implementation(std::move(implementation)) {}
    Parser(const Parser&) = default;
    virtual ~Parser() = default;

    /// Checks `tree` against `group`, filling the group's values; 0 or the error code.
    virtual int parse(const base::StringTree& tree, std::shared_ptr<base::Group> group);
    /// The groups accepted so far, in the order their parses ended.
    virtual std::shared_ptr<modifier::DynamicList> get_accepted();
    /// Appends `group` to get_accepted().
    void push_accepted(std::shared_ptr<base::Group> group);

protected:
    /// An implementation (its handle member stays empty).
    Parser() = default;

private:
    std::shared_ptr<Parser> implementation;
};

} // namespace parser
} // namespace formatter
