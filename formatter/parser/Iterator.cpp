/*
 * Forwards each call to the held implementation; an empty handle acts as an end position, so a
 * loop over it stops at once.
 */
#include "formatter/parser/Iterator.h"

namespace formatter {
namespace parser {

Iterator Iterator::next() const
{
    return implementation ? implementation->next() : Iterator();
}

std::shared_ptr<base::Group> Iterator::data() const
{
    return implementation ? implementation->data() : nullptr;
}

bool Iterator::end() const
{
    return implementation ? implementation->end() : true;
}

} // namespace parser
} // namespace formatter
