#pragma once

#include "formatter/parser/iterator/ContainerIterator.h"

#include <memory>
#include <vector>

namespace formatter {
namespace base {
class Group;
} // namespace base

namespace parser {
namespace iterator {

/// Iterator over the alternatives of a OneOf group.
using VectorIterator = ContainerIterator<std::vector<std::shared_ptr<base::Group>>>;

} // namespace iterator
} // namespace parser
} // namespace formatter
