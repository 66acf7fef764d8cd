#pragma once

#include "protocol/Catalogue.h"
#include "protocol/MessageFactory.h"
#include "protocol/native/CallbackMessage.h"

namespace zeph {
namespace protocol {
namespace message {

/// A call of a browser-side function by the host application ("function_name", "argument").
class LocalCallback : public zeph::protocol::native::CallbackMessage<zeph::protocol::DirectMessageFactory, zeph::protocol::LocalCallbackTransaction> {
public:
    using CallbackMessage::CallbackMessage;
};

} // namespace message
} // namespace protocol
} // namespace zeph
