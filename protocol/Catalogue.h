#pragma once

#include "formatter/parser/modifier/OneOf.h"
#include "formatter/trans/ReverseTransaction.h"
#include "formatter/trans/Transaction.h"
#include "formatter/trans/complex/ConcreteComplex.h"
#include "formatter/trans/item/ConcreteItem.h"
#include "protocol/temp/ACK.h"
#include "protocol/temp/ClientEnd.h"
#include "protocol/temp/ClientStart.h"
#include "protocol/temp/Config.h"
#include "protocol/temp/Error.h"
#include "protocol/temp/Message.h"
#include "protocol/temp/NACK.h"
#include "protocol/temp/NotFound.h"
#include "protocol/temp/RemoteCallback.h"

// The protocol's reply items, reply complexes and transactions. The transaction ids on the wire are
// the demangled names of these types, so neither the names nor the argument order may change.

namespace zeph {
namespace protocol {

/// Reply item NotFound (category 0, code 0).
using NotFoundItem = formatter::trans::item::ConcreteItem<temp::NotFound, 0, 0>;
/// Reply item ACK (category 1, code 1).
using AckItem = formatter::trans::item::ConcreteItem<temp::ACK, 1, 1>;
/// Reply item NACK (category 0, code 2).
using NackItem = formatter::trans::item::ConcreteItem<temp::NACK, 0, 2>;
/// Reply item Message (category 1, code 3).
using MessageItem = formatter::trans::item::ConcreteItem<temp::Message, 1, 3>;
/// Reply item ClientEnd (category 1, code 4).
using ClientEndItem = formatter::trans::item::ConcreteItem<temp::ClientEnd, 1, 4>;

/// Reply to Config and Error: NACK or ACK, default NACK.
using TwoWayReply =
    formatter::trans::complex::ConcreteComplex<NackItem, formatter::parser::modifier::OneOf<NackItem, AckItem>>;
/// Reply to a callback request: NACK, NotFound, Message or ACK, default NotFound.
using FourWayReply = formatter::trans::complex::ConcreteComplex<
    NotFoundItem, formatter::parser::modifier::OneOf<NackItem, NotFoundItem, MessageItem, AckItem>>;

/// Config request answered by the two-way reply (sent by the client library).
using ConfigTransaction = formatter::trans::Transaction<temp::Config, TwoWayReply>;
/// ClientStart request; its declared reply ClientEnd is never sent.
using ClientStartTransaction = formatter::trans::Transaction<temp::ClientStart, ClientEndItem>;
/// Callback transaction from the answering side's view: sends the four-way reply, accepts the request.
using CallbackTransaction = formatter::trans::Transaction<FourWayReply, temp::RemoteCallback>;
/// Error transaction from the answering side's view: sends the two-way reply, accepts the request.
using ErrorTransaction = formatter::trans::Transaction<TwoWayReply, temp::Error>;
/// The callback transaction from the requester's view; keeps the callback id.
using LocalCallbackTransaction = formatter::trans::ReverseTransaction<CallbackTransaction, false>;

} // namespace protocol
} // namespace zeph
