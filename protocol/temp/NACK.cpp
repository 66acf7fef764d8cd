/*
 * Builds a reply with two fixed texts, the counterpart of ACK: "type" and the key "nack" both hold
 * "nack".
 */
#include "protocol/temp/NACK.h"

#include "formatter/temp/value/Values.h"

namespace zeph {
namespace protocol {
namespace temp {

using formatter::temp::value::IntValue;
using formatter::temp::value::StringValue;

NACK::NACK() {
    set(std::string("type"), StringValue(std::string("nack")));
    set(std::string("nack"), StringValue(std::string("nack")));
}

NACK::~NACK() = default;

} // namespace temp
} // namespace protocol
} // namespace zeph
