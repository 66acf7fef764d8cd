/*
 * Passes a message's values and its sending on to one stored request sender. Both setters look the
 * key up through `find` before they write, so an unknown key throws and changes nothing. Values
 * must be set before `send` to be part of what goes out.
 */
#include "protocol/native/ImplRequestWrapper.h"

#include <stdexcept>

#include "formatter/temp/value/Values.h"
#include "protocol/native/ImplResponseWrapper.h"

namespace zeph {
namespace protocol {
namespace native {

ImplRequestWrapper::ImplRequestWrapper(const formatter::resolver::commun::RequestSender& sender)
    : sender(sender) {}

bool ImplRequestWrapper::send() {
    return sender.send();
}

std::shared_ptr<zeph::protocol::ResponseWrapper> ImplRequestWrapper::response() {
    return std::make_shared<ImplResponseWrapper>(sender.response());
}

formatter::resolver::Specifier ImplRequestWrapper::find(const std::string& key) const {
    formatter::resolver::Specifier found = sender[key];
    // The lookup reports an unknown key only as an empty selection, hence this test before the
    // result is used.
    if (found.selects_nothing()) {
        throw std::runtime_error("URL key not found in COnfig transaction");
    }
    return found;
}

void ImplRequestWrapper::set_int(const std::string& key, int value) {
    find(key).set(formatter::temp::value::IntValue(value));
}

void ImplRequestWrapper::set_string(const std::string& key, const std::string& value) {
    find(key).set(formatter::temp::value::StringValue(value));
}

} // namespace native
} // namespace protocol
} // namespace zeph
