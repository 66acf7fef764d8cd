#pragma once

#include "protocol/Catalogue.h"
#include "protocol/MessageFactory.h"
#include "protocol/native/CallbackMessage.h"

namespace zeph {
namespace protocol {
namespace message {

/// The program's call of a host-application function ("function_name", "argument").
class RemoteCallback : public zeph::protocol::native::CallbackMessage<zeph::protocol::ReverseMessageFactory, zeph::protocol::CallbackTransaction> {
public:
    using CallbackMessage::CallbackMessage;
};

} // namespace message
} // namespace protocol
} // namespace zeph
