/*
 * Builds an item from the single fixed text "client_end", set without a key, so it offers no named
 * value to fill in.
 */
#include "protocol/temp/ClientEnd.h"

#include "formatter/temp/value/Values.h"

namespace zeph {
namespace protocol {
namespace temp {

using formatter::temp::value::IntValue;
using formatter::temp::value::StringValue;

ClientEnd::ClientEnd() {
    set(StringValue(std::string("client_end")));
}

ClientEnd::~ClientEnd() = default;

} // namespace temp
} // namespace protocol
} // namespace zeph
