#pragma once

#include <memory>

namespace formatter {
namespace trans {
class HolderStorage;
} // namespace trans

namespace resolver {

/// The list of transactions of one direction.
class Definer {
public:
    /// A new storage with a new holder of every listed transaction.
    virtual std::shared_ptr<::formatter::trans::HolderStorage> get() const = 0;
    /// A new storage with a new holder of every listed transaction's reverse (id kept).
    virtual std::shared_ptr<::formatter::trans::HolderStorage> get_reverse() const = 0;

protected:
    ~Definer() = default;
};

} // namespace resolver
} // namespace formatter
