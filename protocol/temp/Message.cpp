/*
 * Builds a reply whose "type" is fixed to "message", while "code" and "response" start as an int
 * and a text placeholder for the answer.
 */
#include "protocol/temp/Message.h"

#include "formatter/temp/value/Values.h"

namespace zeph {
namespace protocol {
namespace temp {

using formatter::temp::value::IntValue;
using formatter::temp::value::StringValue;

Message::Message() {
    set(std::string("type"), StringValue(std::string("message")));
    set(std::string("code"), IntValue());
    set(std::string("response"), StringValue());
}

Message::~Message() = default;

} // namespace temp
} // namespace protocol
} // namespace zeph
