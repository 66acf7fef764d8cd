#include "formatter/resolver/commun/RequestSender.h"

#include "formatter/resolver/commun/ForwardPacket.h"
#include "formatter/resolver/commun/Response.h"
#include "formatter/trans/processer/Request.h"

namespace formatter {
namespace resolver {
namespace commun {

namespace {

std::shared_ptr<::formatter::base::Group> request_group(const std::shared_ptr<::formatter::trans::TransactionHolder>& holder)
{
    return holder ? holder->request()->result() : nullptr;
}

} // namespace

RequestSender::RequestSender(std::shared_ptr<Connection> connection, std::shared_ptr<Formatter> formatter,
                             std::shared_ptr<::formatter::trans::HolderStorage> request_storage,
                             std::shared_ptr<::formatter::trans::HolderStorage> response_storage,
                             std::shared_ptr<::formatter::trans::TransactionHolder> holder)
    : Commun(std::move(connection), std::move(formatter), std::move(request_storage), std::move(response_storage),
             std::move(holder))
{
    group = request_group(this->holder);
}

bool RequestSender::send()
{
    // The reply is waited for from before the request leaves, so that a reply that another loop
    // reads before this call's own loop runs is kept for it.
    auto& loops = connection->forward_packet();
    loops.expect_reply(holder);
    const bool sent = send_group("send", request_group(holder));
    if (!sent)
        loops.withdraw_reply(holder);
    return sent;
}

Response RequestSender::response()
{
    return Response(connection, formatter, response_storage, holder);
}

std::string RequestSender::format() const
{
    return temp_format(request_group(holder));
}

} // namespace commun
} // namespace resolver
} // namespace formatter
