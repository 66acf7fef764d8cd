/*
 * Builds an item from the single fixed text "client_start", set without a key, so a sender has no
 * named value to fill in.
 */
#include "protocol/temp/ClientStart.h"

#include "formatter/temp/value/Values.h"

namespace zeph {
namespace protocol {
namespace temp {

using formatter::temp::value::IntValue;
using formatter::temp::value::StringValue;

ClientStart::ClientStart() {
    set(StringValue(std::string("client_start")));
}

ClientStart::~ClientStart() = default;

} // namespace temp
} // namespace protocol
} // namespace zeph
