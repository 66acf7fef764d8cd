/*
 * Passes sending, receiving and reading on to one stored response, and routes received requests to
 * registered handlers through a dispatcher made on first use. Handlers must be registered before a
 * receive starts, because adding one takes no lock. The getters test the selection before they
 * read it, so an unknown key throws.
 */
#include "protocol/native/ImplResponseWrapper.h"

#include <stdexcept>

#include "formatter/temp/value/Values.h"
#include "protocol/native/HandlerNotifier.h"

namespace zeph {
namespace protocol {
namespace native {

ImplResponseWrapper::ImplResponseWrapper(const formatter::resolver::commun::Response& response)
    : response(response) {}

ImplResponseWrapper::~ImplResponseWrapper() = default;

void ImplResponseWrapper::register_request_handler(std::shared_ptr<zeph::protocol::Handler> handler) {
    // One dispatcher serves all registrations, so a second handler joins the first; when both have
    // the same id, the first stays. A null handler is ignored but still leaves the dispatcher
    // installed.
    if (!notifier) {
        notifier = std::make_shared<HandlerNotifier>();
        response.notifier = notifier;
    }
    notifier->register_handler(std::move(handler));
}

std::string ImplResponseWrapper::to_json() const {
    return response.format();
}

bool ImplResponseWrapper::send() {
    return response.send();
}

int ImplResponseWrapper::receive() {
    // The value 15 sets all four low flag bits, 1 + 2 + 4 + 8.
    return receive_specific(RECEIVE_ALL);
}

int ImplResponseWrapper::receive_specific(int flags) {
    return response.receive(flags).code;
}

void ImplResponseWrapper::receive_cancel(const std::thread::id& thread) {
    response.receive_cancel(thread);
}

std::string ImplResponseWrapper::get_string(const std::string& key) const {
    const formatter::resolver::Specifier found = response[key];
    if (found.selects_nothing()) {
        throw std::runtime_error("Key not found in transaction");
    }
    return found.get<formatter::temp::value::StringValue>();
}

int ImplResponseWrapper::get_int(const std::string& key) const {
    const formatter::resolver::Specifier found = response[key];
    if (found.selects_nothing()) {
        throw std::runtime_error("Key not foud in transaction");
    }
    return found.get<formatter::temp::value::IntValue>();
}

} // namespace native
} // namespace protocol
} // namespace zeph
