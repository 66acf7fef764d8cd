/*
 * Hands out the shared holder and supplies the default validity answer.
 */
#include "formatter/base/Value.h"

namespace formatter {
namespace base {

std::shared_ptr<Holder> Value::get_holder() const
{
    return holder;
}

bool Value::valid() const
{
    return true;
}

} // namespace base
} // namespace formatter
