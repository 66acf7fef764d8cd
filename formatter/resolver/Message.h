#pragma once

#include "formatter/resolver/Connection.h"
#include "formatter/resolver/commun/Request.h"
#include "formatter/resolver/commun/RequestSender.h"
#include "formatter/resolver/commun/Response.h"
#include "formatter/trans/ReverseTransaction.h"
#include "formatter/trans/TransactionContext.h"

#include <memory>
#include <type_traits>

namespace formatter {
namespace resolver {

/// The factory, bound to one connection, that makes request senders and responses.
///
/// `FormatterType` is the message formatter; `DefinerType` names the two transaction lists as
/// member types `first` (list 1) and `second` (list 2), each a definer::ConcreteDefiner. Every
/// call makes new storages:
///   direct:  request storage list 1 get(),         response storage list 2 get();
///   reverse: request storage list 2 get_reverse(), response storage list 1 get_reverse().
template <typename FormatterType, typename DefinerType, ::formatter::trans::TransactionContext Context>
class Message {
public:
    explicit Message(std::shared_ptr<Connection> connection) : connection(std::move(connection)) {}

    /// A request sender over `holder` (context direct only): to read a request that has arrived
    /// or to answer one explicitly.
    commun::RequestSender create_request(std::shared_ptr<::formatter::trans::TransactionHolder> holder)
    {
        static_assert(Context == ::formatter::trans::direct, "create_request(holder) is offered in context direct only");
        return commun::RequestSender(connection, std::make_shared<FormatterType>(), request_storage(),
                                     response_storage(), std::move(holder));
    }

    /// A request of a new holder of Trans (context direct) or of Trans reversed with the id kept
    /// (context reverse).
    template <typename Trans,
              typename HolderTrans = typename std::conditional<Context == ::formatter::trans::direct, Trans,
                                                               ::formatter::trans::ReverseTransaction<Trans, false>>::type>
    commun::Request<HolderTrans> create_request()
    {
        return commun::Request<HolderTrans>(connection, std::make_shared<FormatterType>(), request_storage(),
                                            response_storage(), nullptr);
    }

    /// A response over `holder`; an empty holder gives a response that only receives requests.
    commun::Response create_response(std::shared_ptr<::formatter::trans::TransactionHolder> holder)
    {
        return commun::Response(connection, std::make_shared<FormatterType>(), response_storage(), std::move(holder));
    }

    std::shared_ptr<Connection> connection;

private:
    static std::shared_ptr<::formatter::trans::HolderStorage> request_storage()
    {
        if constexpr (Context == ::formatter::trans::direct)
            return typename DefinerType::first().get();
        else
            return typename DefinerType::second().get_reverse();
    }

    static std::shared_ptr<::formatter::trans::HolderStorage> response_storage()
    {
        if constexpr (Context == ::formatter::trans::direct)
            return typename DefinerType::second().get();
        else
            return typename DefinerType::first().get_reverse();
    }
};

} // namespace resolver
} // namespace formatter
