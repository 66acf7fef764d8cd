#pragma once

#include "formatter/trans/Processer.h"

namespace formatter {
namespace trans {
namespace processer {

/// The side of a transaction that its holder sends.
class Request : public Processer {
};

} // namespace processer
} // namespace trans
} // namespace formatter
