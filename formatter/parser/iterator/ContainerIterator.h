#pragma once

#include "formatter/parser/Iterator.h"

#include <memory>

namespace formatter {
namespace parser {
namespace iterator {

/// An iterator over a standard container of groups, between a position and the end position.
template <typename Container>
class ContainerIterator : public Iterator {
public:
    using position_type = typename Container::const_iterator;

    ContainerIterator(position_type position, position_type end_position) : position(position), end_position(end_position) {}

    /// A handle on a new iterator at `position`.
    static Iterator create(position_type position, position_type end_position)
    {
        return Iterator(std::make_shared<ContainerIterator>(position, end_position));
    }

    Iterator next() const override
    {
        position_type following = position;
        if (following != end_position)
            ++following;
        return create(following, end_position);
    }
    std::shared_ptr<base::Group> data() const override { return position == end_position ? nullptr : *position; }
    bool end() const override { return position == end_position; }

private:
    position_type position;
    position_type end_position;
};

} // namespace iterator
} // namespace parser
} // namespace formatter
