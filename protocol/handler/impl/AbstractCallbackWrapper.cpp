/*
 * Carries one callback request from the wire to the owner and back. The request's values go into
 * the owner's map, the owner's callback runs, and its integer result selects which reply is chosen
 * and sent. Request and reply are both built from the same holder and connection, which must be
 * set before execute runs.
 */
#include "protocol/handler/impl/AbstractCallbackWrapper.h"

#include <map>
#include <string>

#include "formatter/parser/modifier/OneOf.h"
#include "formatter/temp/value/Values.h"
#include "protocol/MessageFactory.h"
#include "protocol/handler/AbstractCallback.h"
#include "protocol/temp/ACK.h"
#include "protocol/temp/Message.h"
#include "protocol/temp/NACK.h"
#include "protocol/temp/NotFound.h"

namespace zeph {
namespace protocol {
namespace handler {
namespace impl {

namespace {
using formatter::temp::value::IntValue;
using formatter::temp::value::StringValue;

// The chosen alternative is recorded in the message behind the response, so callers may ignore the
// returned specifier.
template <class Reply>
formatter::parser::Specifier choose(formatter::resolver::commun::Response& response) {
    return response.as<formatter::parser::modifier::OneOf<>>().choose<Reply>();
}
} // namespace

AbstractCallbackWrapper::AbstractCallbackWrapper(AbstractCallback* owner) : owner(owner) {}

AbstractCallbackWrapper::~AbstractCallbackWrapper() = default;

bool AbstractCallbackWrapper::end_receive_loop() {
    return false;
}

void AbstractCallbackWrapper::fill_handler() {
    zeph::protocol::DirectMessageFactory factory(connection);
    const auto request = factory.create_request(holder);
    std::map<std::string, std::string> values;
    values["function_name"] = request["function_name"].get<StringValue>();
    values["argument"] = request["argument"].get<StringValue>();
    // The whole map is replaced, so nothing from an earlier request remains visible to the owner.
    owner->set_map(values);
}

void AbstractCallbackWrapper::execute() {
    fill_handler();
    // Starts with code -2 and an empty text, which is what gets sent if the callback returns
    // MESSAGE without filling it in.
    AbstractCallbackResponse answer;
    const int result = owner->callback(answer);

    // The holder is the reversed transaction of the accepted request, so its response side is the
    // transaction's reply complex.
    zeph::protocol::DirectMessageFactory factory(connection);
    auto response = factory.create_response(holder);
    switch (result) {
    case AbstractCallback::ACK:
        choose_ack(response);
        break;
    case AbstractCallback::NACK:
        choose_nack(response);
        break;
    case AbstractCallback::NOT_FOUND:
        choose_not_found(response);
        break;
    case AbstractCallback::MESSAGE:
        choose_message(response, answer);
        break;
    case AbstractCallback::NO_RESPONSE:
        // Returns before the send below, so a deliberate silence does not reach send with nothing
        // chosen, as an unknown result does.
        return;
    default:
        // Nothing is chosen: the reply cannot be generated, `send` logs that and writes nothing.
        break;
    }
    response.send();
}

// Takes the response by value, as the other three helpers do. This relies on copies referring to
// the same message, because execute sends its own object afterwards.
void AbstractCallbackWrapper::choose_ack(formatter::resolver::commun::Response response) {
    choose<zeph::protocol::temp::ACK>(response);
}

void AbstractCallbackWrapper::choose_nack(formatter::resolver::commun::Response response) {
    choose<zeph::protocol::temp::NACK>(response);
}

void AbstractCallbackWrapper::choose_not_found(formatter::resolver::commun::Response response) {
    choose<zeph::protocol::temp::NotFound>(response);
}

void AbstractCallbackWrapper::choose_message(formatter::resolver::commun::Response response,
                                             AbstractCallbackResponse& answer) {
    // Message is chosen before its fields are set, since code and response belong to that
    // alternative. A result of 3 with code 5 and text "ok" sends a Message holding 5 and "ok".
    choose<zeph::protocol::temp::Message>(response);
    response["code"].set(IntValue(answer.code));
    response["response"].set(StringValue(answer.response));
}

} // namespace impl
} // namespace handler
} // namespace protocol
} // namespace zeph
