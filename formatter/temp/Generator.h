#pragma once

#include "formatter/base/Group.h"
#include "formatter/base/Types.h"

namespace formatter {
namespace temp {

/// Writes message groups as string trees.
class Generator {
public:
    /// The tree of `group`: its values in order, then its sub-groups as nested trees. Sets
    /// `error` (the tree is then incomplete) for an invalid group, an unset value or a value that
    /// cannot be written.
    static base::StringTree generate_ptree(const base::Group& group, bool& error);
};

} // namespace temp
} // namespace formatter
