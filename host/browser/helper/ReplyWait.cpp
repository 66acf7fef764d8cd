#include "browser/helper/ReplyWait.h"

#include <exception>
#include <future>
#include <mutex>
#include <thread>

#include "formatter/resolver/commun/Response.h"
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
    bool cancel_issued = false;   // the waiting thread has cancelled the loop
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
        bool cancelled = false;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->loop_ended = true;
            cancelled = state->cancel_issued;
        }
        // A cancel that named this thread after its loop had ended would stay pending and keep every
        // other loop from reading: one more pass of this loop takes it.
        if (cancelled && formatter::resolver::commun::Response::cancel.load()) {
            try {
                response->receive();
            } catch (const std::exception&) {
            }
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
            state->cancel_issued = true;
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
