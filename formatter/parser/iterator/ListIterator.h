#pragma once

#include "formatter/parser/iterator/ContainerIterator.h"

#include <list>
#include <memory>

namespace formatter {
namespace base {
class Group;
} // namespace base

namespace parser {
namespace iterator {

/// Iterator over the elements of a list group.
using ListIterator = ContainerIterator<std::list<std::shared_ptr<base::Group>>>;

} // namespace iterator
} // namespace parser
} // namespace formatter
