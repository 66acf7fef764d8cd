#include "browser/helper/ReplyWait.h"

#include <exception>
#include <future>
#include <mutex>
#include <thread>

#include "lib/log/Log.h"
#include "protocol/RequestWrapper.h"
#include "protocol/ResponseWrapper.h"

namespace zeph {
namespace browser {
namespace helper {

const std::chrono::milliseconds ReplyWait::cancel_grace{5000};

namespace {

// Shared by the waiting thread and the loop's thread; outlives whichever ends first.
struct WaitState {
    std::mutex mutex;
    bool loop_ended = false;      // the loop's thread has left receive()
    std::promise<ReplyWait::Reply> result;
};

} // namespace

ReplyWait::Reply ReplyWait::send_and_receive(std::shared_ptr<zeph::protocol::Message> message,
                                             std::chrono::milliseconds limit) {
    Reply none;
    if (!message) {
        return none;
    }
    std::shared_ptr<zeph::protocol::RequestWrapper> request;
    std::shared_ptr<zeph::protocol::ResponseWrapper> response;
    try {
        request = message->request();
        response = request->response();
    } catch (const std::exception& e) {
        lib::log::Log::log(lib::log::Log::ERROR, "%s: Cannot prepare the request: %s", "send_and_receive", e.what());
        return none;
    }

    auto state = std::make_shared<WaitState>();
    std::future<Reply> done = state->result.get_future();
    std::thread loop([message, request, response, state] {
        Reply reply;
        try {
            request->send();
            reply.code = response->receive();
            if (reply.code >= 0) {
                reply.json = response->to_json();
            }
        } catch (const std::exception& e) {
            lib::log::Log::log(lib::log::Log::ERROR, "%s: %s", "send_and_receive", e.what());
            reply = Reply();
        }
        {
            // A cancel that names this thread after its loop has ended stays on this response only,
            // which nothing reads again, so no other loop is held up by it.
            std::lock_guard<std::mutex> lock(state->mutex);
            state->loop_ended = true;
        }
        state->result.set_value(std::move(reply));
    });
    const std::thread::id loop_id = loop.get_id();

    if (done.wait_for(limit) == std::future_status::ready) {
        loop.join();
        return done.get();
    }
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (!state->loop_ended) {
            lib::log::Log::log(lib::log::Log::ERROR, "%s: No reply within %lld ms, waiting cancelled",
                               "send_and_receive", static_cast<long long>(limit.count()));
            response->receive_cancel(loop_id);
        }
    }
    if (done.wait_for(cancel_grace) == std::future_status::ready) {
        loop.join();
        return done.get();
    }
    // The loop's thread keeps the message and the state alive until it ends.
    loop.detach();
    return none;
}

} // namespace helper
} // namespace browser
} // namespace zeph
