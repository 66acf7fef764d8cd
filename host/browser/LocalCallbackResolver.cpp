#include "browser/LocalCallbackResolver.h"

#include <exception>

#include "lib/log/Log.h"
#include "protocol/message/LocalCallback.h"

namespace zeph {
namespace browser {

LocalCallbackResolver::LocalCallbackResolver(std::shared_ptr<BrowserSession> session)
    : session(std::move(session)), handler(std::make_shared<LocalCallbackHandler>())
{
}

void LocalCallbackResolver::register_callback(std::shared_ptr<BrowserCallback> callback)
{
    handler->register_handler(std::move(callback));
}

void LocalCallbackResolver::start()
{
    // Without a client there is nothing to serve; the receive loop must not run on no connection.
    if (!session->connection.get_native_connection()) {
        lib::log::Log::log(lib::log::Log::ERROR, "%s: no client connection to serve local calls on", "start");
        return;
    }
    // The message lives as long as the loop: its wrapper receives through the message's factory.
    zeph::protocol::message::LocalCallback message(session->connection);
    {
        std::lock_guard<std::mutex> lock(guard);
        if (stopped)
            return;
        response = message.response();
        response->register_request_handler(handler);
        thread = std::this_thread::get_id();
    }
    try {
        response->receive();
    } catch (const std::exception& e) {
        // A failure inside the loop ends the service; the pool thread must survive it.
        lib::log::Log::log(lib::log::Log::ERROR, "%s: local-callback loop ended: %s", "start", e.what());
    }
    // The loop is over: a later stop() must not leave a cancel behind for other loops.
    std::lock_guard<std::mutex> lock(guard);
    response.reset();
}

void LocalCallbackResolver::stop()
{
    handler->cancel_all();
    std::lock_guard<std::mutex> lock(guard);
    stopped = true;
    if (response)
        response->receive_cancel(thread);
}

} // namespace browser
} // namespace zeph
