/*
 * Fills a table of prototype holders once, then answers lookups by exact id text.
 */
#include "formatter/trans/HolderStorage.h"

#include "lib/log/Log.h"

namespace formatter {
namespace trans {

HolderStorage::HolderStorage(std::initializer_list<std::shared_ptr<TransactionHolder>> list)
{
    holders.max_load_factor(1.0f);
    for (const auto& holder : list) {
        // Null entries are skipped, and emplace leaves an existing key alone, so a later holder
        // with the same id is dropped.
        if (holder)
            holders.emplace(holder->id(), holder);
    }
}

std::shared_ptr<TransactionHolder> HolderStorage::find_by_holder_id(const std::string& id) const
{
    auto found = holders.find(id);
    if (found == holders.end()) {
        lib::log::Log::log(lib::log::Log::INFO, "%s: Transaction with given key not found", "find_by_holder_id");
        return nullptr;
    }
    return found->second;
}

} // namespace trans
} // namespace formatter
