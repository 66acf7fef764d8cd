#pragma once

#include "formatter/parser/Group.h"

#include <list>
#include <memory>

namespace formatter {
namespace parser {
namespace modifier {

/// A list group: every element must fit. Serves as a parser's record of accepted groups.
class DynamicList : public Group {
public:
    using container_type = std::list<std::shared_ptr<base::Group>>;

    /// Appends an element.
    void push_back(std::shared_ptr<base::Group> element);
    Iterator begin() override;
    int error_handle() override;
    /// The elements in order.
    const container_type& get_list() const { return elements; }

private:
    container_type elements;
};

} // namespace modifier
} // namespace parser
} // namespace formatter
