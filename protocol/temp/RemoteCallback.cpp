/*
 * Declares the two keys that `CallbackMessage` sets by name, both as text placeholders, so a
 * numeric argument has to be passed as text.
 */
#include "protocol/temp/RemoteCallback.h"

#include "formatter/temp/value/Values.h"

namespace zeph {
namespace protocol {
namespace temp {

using formatter::temp::value::IntValue;
using formatter::temp::value::StringValue;

RemoteCallback::RemoteCallback() {
    set(std::string("function_name"), StringValue());
    set(std::string("argument"), StringValue());
}

RemoteCallback::~RemoteCallback() = default;

} // namespace temp
} // namespace protocol
} // namespace zeph
