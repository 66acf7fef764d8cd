#include "protocol/native/HandlerNotifier.h"

#include <mutex>

#include "formatter/trans/TransactionHolder.h"
#include "lib/log/Log.h"
#include "protocol/Handler.h"
#include "protocol/HandlerWrapper.h"

namespace zeph {
namespace protocol {
namespace native {

HandlerNotifier::HandlerNotifier() {
    handlers.max_load_factor(1.0f);
}

HandlerNotifier::~HandlerNotifier() = default;

void HandlerNotifier::register_handler(std::shared_ptr<zeph::protocol::Handler> handler) {
    if (!handler) {
        return;
    }
    const std::string id = handler->id();
    handlers.emplace(id, std::move(handler));
}

std::shared_ptr<zeph::protocol::Handler> HandlerNotifier::find_handler(const char* operation) const {
    if (holder) {
        const auto found = handlers.find(holder->id());
        if (found != handlers.end()) {
            return found->second;
        }
    }
    lib::log::Log::log(lib::log::Log::levels::INFO, "%s: HandlerProtocolNotifier: No handler found", operation);
    return nullptr;
}

bool HandlerNotifier::notify() {
    // Held while the handler runs and its reply is sent; released on the way out of an exception.
    std::lock_guard<std::mutex> lock(*mutex);
    const auto handler = find_handler("notify");
    if (handler) {
        auto* wrapper = handler->get_native_handler();
        wrapper->holder = holder;
        wrapper->connection = connection;
        wrapper->execute();
    }
    return false;
}

bool HandlerNotifier::end_receive_loop() {
    std::lock_guard<std::mutex> lock(*mutex);
    const auto handler = find_handler("end_receive_loop");
    // A request that no handler answers ends the loop, unanswered.
    return handler ? handler->get_native_handler()->end_receive_loop() : true;
}

} // namespace native
} // namespace protocol
} // namespace zeph
