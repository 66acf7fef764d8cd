#pragma once

#include "formatter/resolver/commun/RequestSender.h"
#include "formatter/trans/holder/ConcreteTransactionHolder.h"

#include <memory>

namespace formatter {
namespace resolver {
namespace commun {

/// A request sender of the transaction type Trans that makes its own holder when given none.
template <typename Trans>
class Request : public RequestSender {
public:
    using holder_type = ::formatter::trans::holder::ConcreteTransactionHolder<Trans>;

    Request(std::shared_ptr<Connection> connection, std::shared_ptr<Formatter> formatter,
            std::shared_ptr<::formatter::trans::HolderStorage> request_storage,
            std::shared_ptr<::formatter::trans::HolderStorage> response_storage,
            std::shared_ptr<::formatter::trans::TransactionHolder> holder = nullptr)
        : RequestSender(std::move(connection), std::move(formatter), std::move(request_storage),
                        std::move(response_storage), holder ? std::move(holder) : std::make_shared<holder_type>())
    {
    }
};

} // namespace commun
} // namespace resolver
} // namespace formatter
