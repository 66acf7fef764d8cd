/*
 * Builds a reply that consists of its fixed "type" alone, "not_found"; unlike ACK and NACK it has
 * no second key.
 */
#include "protocol/temp/NotFound.h"

#include "formatter/temp/value/Values.h"

namespace zeph {
namespace protocol {
namespace temp {

using formatter::temp::value::IntValue;
using formatter::temp::value::StringValue;

NotFound::NotFound() {
    set(std::string("type"), StringValue(std::string("not_found")));
}

NotFound::~NotFound() = default;

} // namespace temp
} // namespace protocol
} // namespace zeph
