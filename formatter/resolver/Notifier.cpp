#include "formatter/resolver/Notifier.h"

namespace formatter {
namespace resolver {

bool Notifier::end_receive_loop()
{
    return false;
}

} // namespace resolver
} // namespace formatter
