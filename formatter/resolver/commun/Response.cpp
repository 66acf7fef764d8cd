#include "formatter/resolver/commun/Response.h"

#include "formatter/resolver/TemplateWrapper.h"
#include "formatter/resolver/commun/ForwardPacket.h"
#include "formatter/trans/processer/Response.h"
#include "lib/log/Log.h"

#include <chrono>
#include <exception>
#include <mutex>

namespace formatter {
namespace resolver {
namespace commun {

std::atomic<bool> Response::cancel{false};

namespace {

constexpr std::chrono::nanoseconds pass_pause{15000000};

std::shared_ptr<::formatter::base::Group> response_group(const std::shared_ptr<::formatter::trans::TransactionHolder>& holder)
{
    return holder ? holder->response()->result() : nullptr;
}

// Keeps a loop registered while it runs; on the way out, a cancel that names this loop is
// cleared, whichever way the loop ends, so that the other loops read normally again.
class LoopScope {
public:
    explicit LoopScope(Response& response) : response(response), token(ForwardPacket::register_loop()) {}
    ~LoopScope()
    {
        ForwardPacket::unregister_loop(token);
        if (Response::cancel.load() && response.cancel_thread() == response.receive_thread)
            Response::cancel.store(false);
    }
    LoopScope(const LoopScope&) = delete;
    LoopScope& operator=(const LoopScope&) = delete;

    Response& response;
    const std::uint64_t token;
};

} // namespace

Response::Response(std::shared_ptr<Connection> connection, std::shared_ptr<Formatter> formatter,
                   std::shared_ptr<::formatter::trans::HolderStorage> storage,
                   std::shared_ptr<::formatter::trans::TransactionHolder> holder)
    : Commun(std::move(connection), std::move(formatter), nullptr, std::move(storage), std::move(holder)),
      cancel_target(std::make_shared<std::atomic<std::thread::id>>())
{
    group = response_group(this->holder);
}

bool Response::send()
{
    return send_group("send", response_group(holder));
}

std::string Response::format() const
{
    return temp_format(response_group(holder));
}

std::thread::id Response::cancel_thread() const
{
    return cancel_target->load();
}

CodePair Response::receive(int flags)
{
    receive_thread = std::this_thread::get_id();
    LoopScope scope(*this);
    std::this_thread::sleep_for(pass_pause);
    if (end_loop)
        return CodePair();

    for (;;) {
        {
            lib::thread::intercom::SemaphoreGuard guard(&ForwardPacket::sem);
            lib::log::Log::log(lib::log::Log::INFO, "%s: DEBUG - receiving", "receive");

            // A lost link still lets the loop take what other loops already read and queued: a
            // reply that arrived just before the peer closed is not lost.
            if (!connection->is_valid() && ForwardPacket::data_queue.empty()) {
                connection->cancel_receive();
                return CodePair();
            }

            const bool cancelled = cancel.load();
            if (cancelled && cancel_thread() == receive_thread) {
                cancel.store(false);
                return CodePair();
            }
            if (cancelled) {
                // A cancel for another loop: wake whatever reads this connection, read nothing.
                connection->cancel_receive();
            } else {
                ForwardPacket::Entry entry = ForwardPacket::take(connection);
                lib::log::Log::log(lib::log::Log::INFO, "%s: DEBUG - receiving received!", "receive");
                if (!entry.body) {
                    guard.release();
                    // An empty read on a live link that no cancel of this loop explains is a
                    // wake-up left over from a cancel of another loop: read again next pass.
                    const bool own_cancel = cancel.load() && cancel_thread() == receive_thread;
                    if (connection->is_valid() && !own_cancel) {
                        lib::log::Log::log(lib::log::Log::INFO, "%s: DEBUG - wake-up without message", "receive");
                    } else {
                        lib::log::Log::log(lib::log::Log::ERROR, "%s: Waaw, received message cannot be solved!",
                                           "receive");
                        return CodePair();
                    }
                } else {
                    ::formatter::base::StringTree data;
                    std::string id;
                    try {
                        data = formatter->unserialize(*entry.body);
                        TemplateWrapper::unwrap(data, id);
                    } catch (const std::exception&) {
                        lib::log::Log::log(lib::log::Log::INFO,
                                           "%s: Received message cannot be parsed. Closing connection.", "receive");
                        guard.release();
                        connection->close();
                        return CodePair();
                    }

                    bool used = false;
                    if (flags & accept_reply) {
                        CodePair pair = try_process_transaction_response(id, data, flags, guard);
                        if (pair)
                            return pair;
                    }
                    if (flags & accept_request) {
                        CodePair pair = try_proccess_request(id, data, flags, guard);
                        used = static_cast<bool>(pair);
                    }
                    if (!used) {
                        // The semaphore is still held here: no step accepted the message.
                        ForwardPacket::pass_over(std::move(entry), scope.token);
                    }
                }
            }
        }
        std::this_thread::sleep_for(pass_pause);
        if (end_loop)
            return CodePair();
    }
}

void Response::receive_cancel(const std::thread::id& thread)
{
    cancel_target->store(thread);
    cancel.store(true);
    lib::log::Log::log(lib::log::Log::INFO, "%s: DEBUG Receive cancel called", "receive_cancel");
    connection->cancel_receive();
}

CodePair Response::try_process_transaction_response(const std::string& id, const ::formatter::base::StringTree& data,
                                                    int flags, lib::thread::intercom::SemaphoreGuard& guard)
{
    if (!holder || id != holder->id())
        return CodePair();
    auto processer = holder->response();
    if (processer->accept(data) != 0)
        return CodePair();
    guard.release();
    if (flags & notify_reply)
        call_notifier(holder, processer);
    return CodePair(processer->category, processer->code);
}

CodePair Response::try_proccess_request(const std::string& id, const ::formatter::base::StringTree& data, int flags,
                                        lib::thread::intercom::SemaphoreGuard& guard)
{
    auto prototype = response_storage ? response_storage->find_by_holder_id(id) : nullptr;
    if (!prototype) {
        lib::log::Log::log(lib::log::Log::INFO, "%s: Transaction not found by id", "try_proccess_request");
        return CodePair();
    }
    auto fresh = prototype->create_new();
    auto processer = fresh->response();
    if (processer->accept(data) != 0) {
        lib::log::Log::log(lib::log::Log::INFO, "%s: Could not accept transaction", "try_proccess_request");
        return CodePair();
    }
    // A request that this loop could only use up unanswered (no notifier to hand it to) stays
    // queued for the loop that can answer it.
    if (!(flags & notify_request) || notifier.expired()) {
        lib::log::Log::log(lib::log::Log::INFO, "%s: No notifier to answer the request, leaving it queued",
                           "try_proccess_request");
        return CodePair();
    }
    guard.release();
    call_notifier(fresh->create_reverse(), processer);
    return CodePair(processer->category, processer->code);
}

void Response::call_notifier(std::shared_ptr<::formatter::trans::TransactionHolder> accepted,
                             std::shared_ptr<::formatter::trans::processer::Response> processer)
{
    auto target = notifier.lock();
    if (!target)
        return;
    {
        std::lock_guard<std::mutex> lock(*target->mutex);
        target->holder = std::move(accepted);
        target->connection = connection;
        target->code_pair = CodePair(processer->category, processer->code);
    }
    target->notify();
    end_loop = target->end_receive_loop();
}

} // namespace commun
} // namespace resolver
} // namespace formatter
