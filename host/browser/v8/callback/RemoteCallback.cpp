#include "browser/v8/callback/RemoteCallback.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "browser/helper/Deadline.h"
#include "browser/v8/AsyncCallbackHandler.h"

#include "formatter/base/Types.h"
#include "formatter/resolver/commun/Response.h"
#include "lib/log/Log.h"
#include "protocol/RequestWrapper.h"
#include "protocol/ResponseWrapper.h"
#include "protocol/message/RemoteCallback.h"

namespace zeph {
namespace browser {
namespace v8 {
namespace callback {

namespace {

// The links on which a remote call waits for its reply. The wire carries no call id, so a second
// call's wait on the same link could take the first call's reply: one call at a time per link.
class LinkTurns {
public:
    static LinkTurns& instance() {
        // Never destroyed: a call may still wait on a detached worker at exit.
        static LinkTurns* turns = new LinkTurns();
        return *turns;
    }
    // Waits at most `limit` for `link` to be free and takes it; false when it stayed taken.
    bool take(const void* link, std::chrono::nanoseconds limit) {
        std::unique_lock<std::mutex> lock(mutex);
        if (!freed.wait_for(lock, limit, [&] { return busy.count(link) == 0; }))
            return false;
        busy.insert(link);
        return true;
    }
    void give_back(const void* link) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            busy.erase(link);
        }
        freed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable freed;
    std::set<const void*> busy;
};

// Holds a link's turn for one call.
class LinkTurn {
public:
    explicit LinkTurn(const void* link)
        : link(link), taken(LinkTurns::instance().take(
                          link, std::chrono::nanoseconds(AsyncCallbackHandler::wait_limit_ns))) {}
    ~LinkTurn() {
        if (taken)
            LinkTurns::instance().give_back(link);
    }
    LinkTurn(const LinkTurn&) = delete;
    LinkTurn& operator=(const LinkTurn&) = delete;

    const void* const link;
    const bool taken;
};

} // namespace

RemoteCallback::RemoteCallback(std::shared_ptr<zeph::browser::BrowserSession> session)
    : RemoteCallback(std::move(session), reply_time_limit) {}

RemoteCallback::RemoteCallback(std::shared_ptr<zeph::browser::BrowserSession> session,
                               std::chrono::milliseconds reply_limit)
    : session(std::move(session)), reply_limit(reply_limit) {}

RemoteCallback::~RemoteCallback() = default;

int RemoteCallback::callback(const std::string& payload, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                             CefRefPtr<CefMessageRouterBrowserSide::Callback> callback) {
    (void)browser, (void)frame;
    formatter::base::StringTree tree;
    if (!read_payload(payload, tree, callback))
        return 2;

    const auto function_name = tree.find("function_name");
    if (function_name == tree.not_found()) {
        lib::log::Log::log(lib::log::Log::ERROR, "%s: function_name not found", "callback");
        callback->Failure(2, "error:'function name' not found");
        return 2;
    }
    const auto argument = tree.find("argument");
    if (argument == tree.not_found()) {
        lib::log::Log::log(lib::log::Log::ERROR, "%s: argument not found", "callback");
        callback->Failure(2, "error:'argument' not found");
        return 2;
    }

    // A call left running by a canceled query (or a page that navigated away) may still wait on the
    // link: this call then fails, as a query does that finds the bridge's route still running.
    const void* link = session ? session->connection.get_native_connection().get() : nullptr;
    LinkTurn turn(link);
    if (!turn.taken) {
        callback->Failure(AsyncCallbackHandler::no_thread_code, AsyncCallbackHandler::no_thread_text);
        return 2;
    }
    // An object or array member has no text of its own: it arrives as the empty text.
    const std::string reply = call_remote_callback(function_name->second.data(), argument->second.data());
    callback->Success(CefString(reply));
    return 2;
}

std::string RemoteCallback::call_remote_callback(const std::string& function_name, const std::string& argument) {
    if (!session || !session->connection.get_native_connection()) {
        lib::log::Log::log(lib::log::Log::ERROR, "%s: no connection to the client", "call_remote_callback");
        return std::string();
    }
    zeph::protocol::message::RemoteCallback message(session->connection);
    message.set_function_name(function_name);
    message.set_argument(argument);
    // A failed send needs no answer of its own: the wait below then ends without a reply.
    message.request()->send();
    auto response = message.request()->response();

    // The reply wait is bounded: after reply_limit a watch ends this thread's receive loop.
    const std::thread::id waiting_thread = std::this_thread::get_id();
    // Written by the watch's thread, read once the watch has ended.
    bool fired = false;
    std::unique_ptr<helper::Deadline> watch;
    try {
        watch = std::make_unique<helper::Deadline>(std::chrono::steady_clock::now() + reply_limit, [&] {
            fired = true;
            response->receive_cancel(waiting_thread);
        });
    } catch (const std::exception& e) {
        // No thread to spare: the wait still ends when the reply comes or the link closes.
        lib::log::Log::log(lib::log::Log::ERROR, "%s: reply wait without a limit - %s", "call_remote_callback",
                           e.what());
    }
    int code = -1;
    try {
        code = response->receive();
    } catch (...) {
        code = -1;
    }
    watch.reset();
    if (fired && code < 0)
        lib::log::Log::log(lib::log::Log::ERROR, "%s: no reply within %lld ms", "call_remote_callback",
                           static_cast<long long>(reply_limit.count()));

    lib::log::Log::log(lib::log::Log::INFO, "%s: RemoteCallback response: %i", "call_remote_callback", code);
    if (code < 0)
        return std::string();
    return response->to_json();
}

} // namespace callback
} // namespace v8
} // namespace browser
} // namespace zeph
