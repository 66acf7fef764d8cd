/*
 * Turns a compile-time list of transaction types into a run-time HolderStorage, with one
 * default-built holder per type. get() wraps the types as listed, while get_reverse() wraps each
 * in ReverseTransaction first, so both storages have the same length and order.
 */
#pragma once

#include "formatter/resolver/Definer.h"
#include "formatter/trans/HolderStorage.h"
#include "formatter/trans/ReverseTransaction.h"
#include "formatter/trans/holder/ConcreteTransactionHolder.h"

#include <memory>

namespace formatter {
namespace resolver {
namespace definer {

/// The transaction list Transactions... (each a Transaction or ReverseTransaction type).
template <typename... Transactions>
class ConcreteDefiner : public Definer {
public:
    std::shared_ptr<::formatter::trans::HolderStorage> get() const override
    {
        // Each call builds new holders, so two results share none. The list type is spelled out
        // because make_shared cannot deduce it from braces.
        return std::make_shared<::formatter::trans::HolderStorage>(std::initializer_list<std::shared_ptr<::formatter::trans::TransactionHolder>>{
            std::make_shared<::formatter::trans::holder::ConcreteTransactionHolder<Transactions>>()...});
    }

    std::shared_ptr<::formatter::trans::HolderStorage> get_reverse() const override
    {
        return std::make_shared<::formatter::trans::HolderStorage>(std::initializer_list<std::shared_ptr<::formatter::trans::TransactionHolder>>{
            std::make_shared<::formatter::trans::holder::ConcreteTransactionHolder<
                ::formatter::trans::ReverseTransaction<Transactions, false>>>()...});
    }
};

} // namespace definer
} // namespace resolver
} // namespace formatter
