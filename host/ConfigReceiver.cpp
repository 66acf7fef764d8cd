#include "ConfigReceiver.h"

#include <mutex>
#include <stdexcept>
#include <string>

#include <boost/filesystem/path.hpp>

#include "ConfigText.h"
#include "formatter/base/type_bridge/ConcreteTypeBridge.h"
#include "formatter/parser/modifier/OneOf.h"
#include "formatter/resolver/formatter/JSON.h"
#include "formatter/temp/value/Values.h"
#include "formatter/trans/ReverseTransaction.h"
#include "formatter/trans/holder/ConcreteTransactionHolder.h"
#include "lib/log/Log.h"
#include "protocol/Catalogue.h"
#include "protocol/MessageFactory.h"

namespace zeph {

namespace {

using formatter::temp::value::IntValue;
using formatter::temp::value::StringValue;

template <class Transaction>
std::string transaction_id() {
    return formatter::trans::holder::ConcreteTransactionHolder<Transaction>::static_id();
}

// True when the path has a root directory: it begins with a slash, except a lone network root
// name such as "//server".
bool is_absolute_cache_path(const std::string& cache_path) {
    try {
        return !boost::filesystem::path(cache_path).root_directory().empty();
    } catch (...) {
        return false;
    }
}

// Reads a size value into `length`: a number of the protocol's template as it is, a text of the
// exchange's template when it is a 32-bit decimal (read as the protocol reads one); anything
// else leaves `length` as it was.
void read_length(const formatter::temp::Select& selected, int& length) {
    const std::shared_ptr<formatter::base::Value> value = selected.get_value();
    if (auto number = std::dynamic_pointer_cast<IntValue>(value)) {
        length = number->get();
        return;
    }
    auto text = std::dynamic_pointer_cast<StringValue>(value);
    if (!text)
        throw std::runtime_error("Cannot cast value. Bad Type");
    bool error = false;
    const int read = formatter::base::type_bridge::ConcreteTypeBridge<int>().serialized_to_concrete(
        formatter::base::Text(text->get()), error);
    if (!error)
        length = read;
    else
        lib::log::Log::log(lib::log::Log::ERROR, "%s: size '%s' is no number; %d kept", "process_config",
                           text->get().substr(0, 40).c_str(), length);
}

// The program's side of Config: the reply it sends, the request taken in as text. Its id is the
// Config transaction's.
using ConfigTextHolder =
    formatter::trans::holder::ConcreteTransactionHolder<formatter::trans::ReverseTransaction<protocol::ConfigTransaction, false>,
                                                        protocol::TwoWayReply, ConfigText>;

} // namespace

formatter::resolver::commun::Response ConfigReceiver::exchange_response(
    std::shared_ptr<formatter::resolver::Connection> connection) {
    // The storage a reverse factory's response has, with Config's entry replaced.
    auto storage = protocol::definer::first().get_reverse();
    storage->holders[transaction_id<protocol::ConfigTransaction>()] = std::make_shared<ConfigTextHolder>();
    return formatter::resolver::commun::Response(connection, std::make_shared<formatter::resolver::formatter::JSON>(),
                                                 storage, nullptr);
}

ConfigReceiver::ConfigReceiver(std::shared_ptr<browser::BrowserSession> session) : session(std::move(session)) {}

ConfigReceiver::~ConfigReceiver() = default;

bool ConfigReceiver::notify() {
    std::lock_guard<std::mutex> lock(*mutex);
    const std::string id = holder ? holder->id() : std::string();
    if (id == transaction_id<protocol::ConfigTransaction>()) {
        process_config();
    } else if (id == transaction_id<protocol::ClientStartTransaction>()) {
        // ClientStart is not answered; it only ends the exchange.
        loop_ended = true;
    } else {
        throw std::runtime_error("Bad transaction received");
    }
    return false;
}

bool ConfigReceiver::end_receive_loop() {
    return loop_ended;
}

void ConfigReceiver::process_config() {
    protocol::DirectMessageFactory factory(connection);
    const auto request = factory.create_request(holder);

    browser::BrowserConfig& config = session->config;
    config.url = request["url"].get<StringValue>();
    read_length(request["width"], config.width);
    read_length(request["heigth"], config.height);
    config.cache_path = request["cache_path"].get<StringValue>();

    // The holder is the reversed transaction of the accepted request: its response side is the
    // two-way reply. The values stay stored whatever the reply says.
    auto response = factory.create_response(holder);
    auto choice = response.as<formatter::parser::modifier::OneOf<>>();
    if (is_absolute_cache_path(config.cache_path)) {
        choice.choose<protocol::temp::ACK>();
    } else {
        choice.choose<protocol::temp::NACK>();
    }
    // A reply that cannot be written is not reported: the lost link ends the receive loop itself.
    response.send();
}

} // namespace zeph
