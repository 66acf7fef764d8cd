#include "ConfigReceiver.h"

#include <mutex>
#include <stdexcept>
#include <string>

#include <boost/filesystem/path.hpp>

#include "formatter/parser/modifier/OneOf.h"
#include "formatter/temp/value/Values.h"
#include "formatter/trans/holder/ConcreteTransactionHolder.h"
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

} // namespace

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
    config.width = request["width"].get<IntValue>();
    config.height = request["heigth"].get<IntValue>();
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
