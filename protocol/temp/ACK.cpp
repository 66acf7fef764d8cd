/*
 * Builds a reply with two fixed texts; its "type" of "ack" sets it apart from the "nack",
 * "not_found" and "message" replies.
 */
#include "protocol/temp/ACK.h"

#include "formatter/temp/value/Values.h"

namespace zeph {
namespace protocol {
namespace temp {

using formatter::temp::value::IntValue;
using formatter::temp::value::StringValue;

ACK::ACK() {
    set(std::string("type"), StringValue(std::string("ack")));
    set(std::string("ack"), StringValue(std::string("ack")));
}

ACK::~ACK() = default;

} // namespace temp
} // namespace protocol
} // namespace zeph
