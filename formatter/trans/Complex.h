#pragma once

#include <memory>

namespace formatter {
namespace base {
class Group;
} // namespace base

namespace trans {

/// A reply that is one of several items, with a default item.
class Complex {
public:
    /// The default item (its template part).
    virtual std::shared_ptr<base::Group> get_default() = 0;
    /// The alternatives group.
    virtual std::shared_ptr<base::Group> result() = 0;
    virtual ~Complex() = default;
};

} // namespace trans
} // namespace formatter
