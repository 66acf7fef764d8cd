#pragma once

#include "formatter/trans/TransactionHolder.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>

namespace formatter {
namespace trans {

/// Prototype holders keyed by transaction id; the first holder of an id wins. Read-only after
/// construction.
class HolderStorage {
public:
    explicit HolderStorage(std::initializer_list<std::shared_ptr<TransactionHolder>> list);

    /// The prototype of `id`, or empty (with a log line) when there is none.
    std::shared_ptr<TransactionHolder> find_by_holder_id(const std::string& id) const;

    std::unordered_map<std::string, std::shared_ptr<TransactionHolder>> holders;
};

} // namespace trans
} // namespace formatter
