/*
 * Turns a received Error request into a call of the owner's error() and sends the reply that its
 * result selects. The request is copied into the owner's map first, because the owner's getters
 * read from there. The holder and connection are used but not set here, so they must be in place
 * before execute runs.
 */
#include "protocol/_ImplErrorCallback.h"

#include "formatter/temp/value/Values.h"
#include "protocol/Catalogue.h"
#include "protocol/MessageFactory.h"
#include "protocol/handler/ErrorHandler.h"

#include <map>
#include <string>

namespace zeph {
namespace protocol {

namespace {

using Factory = DirectMessageFactory;

// Sends the reply item `Item` of the request's two-way reply.
template <class Item>
void send_choice(const std::shared_ptr<formatter::trans::TransactionHolder>& holder,
                 const std::shared_ptr<formatter::resolver::Connection>& connection)
{
    auto response = Factory(connection).create_response(holder);
    auto alternatives = response.as<formatter::parser::modifier::OneOf<>>();
    // The choice is made through a view of the response, and it has to precede send, which
    // transmits the chosen item.
    alternatives.template choose<Item>();
    response.send();
}

} // namespace

_ImplErrorCallback::_ImplErrorCallback(handler::ErrorHandler* owner) : owner(owner) {}

bool _ImplErrorCallback::end_receive_loop()
{
    return false;
}

void _ImplErrorCallback::execute()
{
    fill_handler();
    const int result = owner->error();
    if (result == 0)
        send_ack();
    else if (result != 2)
        send_nack();
}

void _ImplErrorCallback::fill_handler()
{
    auto request = Factory(connection).create_request(holder);
    const std::string message = request["message"].get<formatter::temp::value::StringValue>();
    const int code = request["code"].get<formatter::temp::value::IntValue>();
    // The map holds text, so a code of -7 is stored as "-7" and ErrorHandler::get_code parses it
    // back.
    owner->set_map({{"message", message}, {"code", std::to_string(code)}});
}

void _ImplErrorCallback::send_ack()
{
    send_choice<temp::ACK>(holder, connection);
}

void _ImplErrorCallback::send_nack()
{
    send_choice<temp::NACK>(holder, connection);
}

} // namespace protocol
} // namespace zeph
