#pragma once

#include "protocol/Catalogue.h"
#include "protocol/MessageFactory.h"
#include "protocol/native/ImplMessage.h"

namespace zeph {
namespace protocol {
namespace message {

/// The client library's ClientStart request, whose declared reply is ClientEnd.
class TransactionStart
    : public native::ImplMessage<DirectMessageFactory, ClientStartTransaction> {
public:
    using ImplMessage::ImplMessage;
};

} // namespace message
} // namespace protocol
} // namespace zeph
