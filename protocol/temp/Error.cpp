/*
 * Declares the keys that the Error message fills in, with a text placeholder for "message" and an
 * int placeholder for "code".
 */
#include "protocol/temp/Error.h"

#include "formatter/temp/value/Values.h"

namespace zeph {
namespace protocol {
namespace temp {

using formatter::temp::value::IntValue;
using formatter::temp::value::StringValue;

Error::Error() {
    set(std::string("message"), StringValue());
    set(std::string("code"), IntValue());
}

Error::~Error() = default;

} // namespace temp
} // namespace protocol
} // namespace zeph
