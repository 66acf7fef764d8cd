#pragma once

#include "formatter/resolver/Message.h"
#include "formatter/resolver/formatter/JSON.h"
#include "formatter/trans/TransactionContext.h"
#include "protocol/definer.h"

namespace zeph {
namespace protocol {

/// The protocol's message factory of one transaction context.
template <formatter::trans::TransactionContext Context>
using MessageFactory = formatter::resolver::Message<formatter::resolver::formatter::JSON, definer, Context>;

/// Factory of context `direct`: the client library, and the program's replies and local-call loop.
using DirectMessageFactory = MessageFactory<formatter::trans::TransactionContext::direct>;
/// Factory of context `reverse`: the program's acceptor and its RemoteCallback and Error senders.
using ReverseMessageFactory = MessageFactory<formatter::trans::TransactionContext::reverse>;

} // namespace protocol
} // namespace zeph
