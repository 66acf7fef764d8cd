#pragma once

#include <string>

#include "protocol/Catalogue.h"
#include "protocol/MessageFactory.h"
#include "protocol/native/ImplMessage.h"

namespace zeph {
namespace protocol {
namespace message {

/// The program's error report to the client library ("message", "code"), answered ACK or NACK.
class Error : public zeph::protocol::native::ImplMessage<zeph::protocol::ReverseMessageFactory, zeph::protocol::ErrorTransaction> {
public:
    using ImplMessage::ImplMessage;

    /// Sets "message" of the request.
    void set_message(const std::string& value);
    /// Sets "code" of the request.
    void set_code(int value);
};

} // namespace message
} // namespace protocol
} // namespace zeph
