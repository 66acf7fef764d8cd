#pragma once

#include "formatter/parser/Group.h"
#include "formatter/parser/iterator/VectorIterator.h"

#include <memory>
#include <vector>

namespace formatter {
namespace parser {
namespace modifier {

/// A group of alternatives, one new object of each type in argument order; at least one must fit.
/// OneOf<> serves as a tag (see specifier::TypeSwitch).
template <typename... Alternatives>
class OneOf : public Group {
public:
    using container_type = std::vector<std::shared_ptr<base::Group>>;

    OneOf() : alternatives{std::shared_ptr<base::Group>(std::make_shared<Alternatives>())...} {}
    ~OneOf() override = default;

    Iterator begin() override { return iterator::VectorIterator::create(alternatives.cbegin(), alternatives.cend()); }
    int error_handle() override { return 1; }
    /// The alternatives in argument order.
    const container_type& get_alternatives() const { return alternatives; }

private:
    container_type alternatives;
};

} // namespace modifier
} // namespace parser
} // namespace formatter
