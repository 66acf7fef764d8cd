#include "formatter/temp/group/Array.h"

namespace formatter {
namespace temp {
namespace group {

base::Group& Array::get()
{
    return *this;
}

} // namespace group
} // namespace temp
} // namespace formatter
