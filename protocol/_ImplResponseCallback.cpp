/*
 * Passes a received reply to the owner: the values go into its map, then its callback() runs and
 * reads them through the getters. The holder and connection must be set before execute is called.
 */
#include "protocol/_ImplResponseCallback.h"

#include "formatter/temp/value/Values.h"
#include "lib/log/Log.h"
#include "protocol/MessageFactory.h"
#include "protocol/handler/ResponseHandler.h"

#include <stdexcept>
#include <string>

namespace zeph {
namespace protocol {

namespace {
using Factory = DirectMessageFactory;
}

_ImplResponseCallback::_ImplResponseCallback(handler::ResponseHandler* owner) : owner(owner) {}

bool _ImplResponseCallback::end_receive_loop()
{
    lib::log::Log::log(lib::log::Log::INFO, "%s: TRUE returned ad END RECEIVE LOOP", "end_receive_loop");
    return true;
}

void _ImplResponseCallback::execute()
{
    lib::log::Log::log(lib::log::Log::INFO, "%s: LocalMessageCallbackWrapper execure run", "execute");
    fill_handler();
    owner->callback();
}

void _ImplResponseCallback::fill_handler()
{
    auto reply = Factory(connection).create_response(holder);
    const auto type = reply["type"];
    // The check precedes set_map, so a reply without a type leaves the owner's map as it was, and
    // the exception keeps callback() from running.
    if (type.selects_nothing())
        throw std::runtime_error("type must be in the message. Maybe bad message with bad notifier?");
    const auto code = reply["code"];
    const auto response = reply["response"];
    // A reply that carries just a type still fills all three keys: code becomes "0" and response
    // the empty text.
    owner->set_map({
        {"type", type.get<formatter::temp::value::StringValue>()},
        {"code", std::to_string(code.selects_nothing() ? 0 : code.get<formatter::temp::value::IntValue>())},
        {"response", response.selects_nothing() ? std::string() : response.get<formatter::temp::value::StringValue>()},
    });
}

} // namespace protocol
} // namespace zeph
