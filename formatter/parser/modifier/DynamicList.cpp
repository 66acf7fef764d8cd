/*
 * Keeps groups in a std::list and hands out iterators over it; appending to a std::list
 * invalidates none, so iterators already handed out stay usable.
 */
#include "formatter/parser/modifier/DynamicList.h"

#include "formatter/parser/iterator/ListIterator.h"

namespace formatter {
namespace parser {
namespace modifier {

void DynamicList::push_back(std::shared_ptr<base::Group> element)
{
    elements.push_back(std::move(element));
}

Iterator DynamicList::begin()
{
    return iterator::ListIterator::create(elements.cbegin(), elements.cend());
}

int DynamicList::error_handle()
{
    return 0;
}

} // namespace modifier
} // namespace parser
} // namespace formatter
