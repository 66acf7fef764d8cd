/*
 * Stores the error's text and code in one request, which the first `request()` call creates and
 * later calls reuse.
 */
#include "protocol/message/Error.h"

#include "protocol/RequestWrapper.h"

namespace zeph {
namespace protocol {
namespace message {

void Error::set_message(const std::string& value) {
    request()->set_string("message", value);
}

void Error::set_code(int value) {
    request()->set_int("code", value);
}

} // namespace message
} // namespace protocol
} // namespace zeph
