#include "formatter/resolver/commun/Response.h"

#include "formatter/resolver/TemplateWrapper.h"
#include "formatter/resolver/commun/ForwardPacket.h"
#include "formatter/resolver/commun/UnfitReply.h"
#include "formatter/trans/processer/Response.h"
#include "lib/log/Log.h"

#include <chrono>
#include <exception>
#include <mutex>

namespace formatter {
namespace resolver {
namespace commun {

namespace {

constexpr std::chrono::nanoseconds pass_pause{15000000};

std::shared_ptr<::formatter::base::Group> response_group(const std::shared_ptr<::formatter::trans::TransactionHolder>& holder)
{
    return holder ? holder->response()->result() : nullptr;
}

// Keeps a loop registered with its connection while it runs; `on_exit` runs however it ends.
class LoopScope {
public:
    LoopScope(Response& response, int flags, std::function<void()> on_exit)
        : loops(response.connection->forward_packet()),
          token(loops.register_loop(response.holder, (flags & Response::accept_reply) != 0)),
          on_exit(std::move(on_exit))
    {
    }
    ~LoopScope()
    {
        loops.unregister_loop(token);
        on_exit();
    }
    LoopScope(const LoopScope&) = delete;
    LoopScope& operator=(const LoopScope&) = delete;

    ForwardPacket& loops;
    const std::uint64_t token;

private:
    std::function<void()> on_exit;
};

// The reader's turn, given back however the pass ends. It is kept until the body read is taken
// or queued: a loop that took the turn in between would block in the read while the body it
// waits for sits in the queue.
class ReadTurn {
public:
    ReadTurn(ForwardPacket& loops, bool held) : loops(loops), held(held) {}
    ~ReadTurn() { release(); }
    ReadTurn(const ReadTurn&) = delete;
    ReadTurn& operator=(const ReadTurn&) = delete;
    void release()
    {
        if (held) {
            held = false;
            loops.read_done();
        }
    }

private:
    ForwardPacket& loops;
    bool held;
};

// A queued body that a loop has claimed: handed back unchanged if the loop leaves by an exception
// before it has used it or passed it over.
class ClaimedEntry {
public:
    ClaimedEntry(ForwardPacket& loops, const ForwardPacket::Claim& claim)
        : loops(loops), entry(claim.entry), open(claim.kind == ForwardPacket::Claim::queued)
    {
    }
    ~ClaimedEntry()
    {
        if (open)
            loops.release(entry);
    }
    ClaimedEntry(const ClaimedEntry&) = delete;
    ClaimedEntry& operator=(const ClaimedEntry&) = delete;

    bool queued() const { return open; }
    void used()
    {
        if (open)
            loops.used(entry);
        open = false;
    }
    void passed_over(const std::string& id, const ::formatter::base::StringTree& data)
    {
        if (open)
            loops.passed_over(entry, id, data);
        open = false;
    }

private:
    ForwardPacket& loops;
    const std::uint64_t entry;
    bool open;
};

} // namespace

Response::Response(std::shared_ptr<Connection> connection, std::shared_ptr<Formatter> formatter,
                   std::shared_ptr<::formatter::trans::HolderStorage> storage,
                   std::shared_ptr<::formatter::trans::TransactionHolder> holder)
    : Commun(std::move(connection), std::move(formatter), nullptr, std::move(storage), std::move(holder)),
      cancel_mark(std::make_shared<CancelMark>())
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
    return cancel_mark->thread.load();
}

bool Response::cancel_pending() const
{
    return cancel_mark->pending.load() && cancel_mark->thread.load() == receive_thread;
}

bool Response::fits_transaction(const std::string& id, const ::formatter::base::StringTree& data) const
{
    // The same id also carries requests of this transaction coming the other way (a callback
    // request while a local call waits for its reply): those are not broken replies.
    const auto either_side = [&data](const std::shared_ptr<::formatter::trans::TransactionHolder>& kind) {
        auto fresh = kind->create_new();
        return accepts(fresh->response(), data) || accepts(fresh->create_reverse()->response(), data);
    };
    if (either_side(holder))
        return true;
    auto prototype = response_storage ? response_storage->find_by_holder_id(id) : nullptr;
    return prototype && either_side(prototype);
}

CodePair Response::receive(int flags)
{
    receive_thread = std::this_thread::get_id();
    // A cancel that names this loop is cleared however the loop ends, so that it cannot end
    // a later loop of this thread.
    LoopScope scope(*this, flags, [this] {
        if (cancel_pending())
            cancel_mark->pending.store(false);
    });
    ForwardPacket& loops = scope.loops;
    std::this_thread::sleep_for(pass_pause);
    if (end_loop)
        return CodePair();

    for (;;) {
        lib::log::Log::log(lib::log::Log::INFO, "%s: DEBUG - receiving", "receive");
        const ForwardPacket::Claim claim =
            loops.claim(scope.token, *connection, [this] { return cancel_pending(); });

        std::shared_ptr<::formatter::base::Bytes> body = claim.body;
        if (claim.kind == ForwardPacket::Claim::cancelled) {
            cancel_mark->pending.store(false);
            return CodePair();
        }
        if (claim.kind == ForwardPacket::Claim::lost) {
            connection->cancel_receive();
            return CodePair();
        }
        ReadTurn turn(loops, claim.kind == ForwardPacket::Claim::read);
        if (claim.kind == ForwardPacket::Claim::read)
            body = connection->receive();
        lib::log::Log::log(lib::log::Log::INFO, "%s: DEBUG - receiving received!", "receive");

        ClaimedEntry claimed(loops, claim);
        if (!body) {
            turn.release();
            // An empty read on a live link that no cancel of this loop explains is a wake-up
            // left over from a cancel of another loop: read again next pass.
            if (connection->is_valid() && !cancel_pending()) {
                lib::log::Log::log(lib::log::Log::INFO, "%s: DEBUG - wake-up without message", "receive");
            } else {
                lib::log::Log::log(lib::log::Log::ERROR, "%s: Waaw, received message cannot be solved!", "receive");
                return CodePair();
            }
        } else {
            ::formatter::base::StringTree data;
            std::string id;
            try {
                data = formatter->unserialize(*body);
                TemplateWrapper::unwrap(data, id);
            } catch (const std::exception&) {
                lib::log::Log::log(lib::log::Log::INFO, "%s: Received message cannot be parsed. Closing connection.",
                                   "receive");
                claimed.used();
                connection->close();
                return CodePair();
            }

            bool is_taken = false;
            const auto take = [&] {
                is_taken = true;
                claimed.used();
                turn.release();
            };
            if (flags & accept_reply) {
                CodePair pair = try_process_transaction_response(id, data, flags, take);
                if (pair)
                    return pair;
            }
            if (flags & accept_request)
                try_proccess_request(id, data, flags, take);
            if (!is_taken) {
                if ((flags & accept_reply) && holder && id == holder->id() && !fits_transaction(id, data)) {
                    lib::log::Log::log(lib::log::Log::ERROR, "%s: The reply fits no message of its transaction: %s",
                                       "receive", id.c_str());
                    claimed.used();
                    throw UnfitReply(id);
                }
                if (claimed.queued())
                    claimed.passed_over(id, data);
                else
                    loops.queue(body, scope.token, id, data);
            }
            turn.release();
        }
        std::this_thread::sleep_for(pass_pause);
        if (end_loop)
            return CodePair();
    }
}

void Response::receive_cancel(const std::thread::id& thread)
{
    cancel_mark->thread.store(thread);
    cancel_mark->pending.store(true);
    lib::log::Log::log(lib::log::Log::INFO, "%s: DEBUG Receive cancel called", "receive_cancel");
    // A loop waiting for its turn looks at its cancel again; one blocked in the read wakes.
    connection->forward_packet().wake_all();
    connection->cancel_receive();
}

CodePair Response::try_process_transaction_response(const std::string& id, const ::formatter::base::StringTree& data,
                                                    int flags, const std::function<void()>& taken)
{
    if (!holder || id != holder->id())
        return CodePair();
    auto processer = holder->response();
    if (processer->accept(data) != 0)
        return CodePair();
    taken();
    connection->forward_packet().reply_taken(holder);
    if (flags & notify_reply)
        call_notifier(holder, processer);
    return CodePair(processer->category, processer->code);
}

CodePair Response::try_proccess_request(const std::string& id, const ::formatter::base::StringTree& data, int flags,
                                        const std::function<void()>& taken)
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
    connection->forward_packet().request_seen(fresh);
    // A request that this loop could only use up unanswered (no notifier to hand it to) stays
    // queued for the loop that can answer it.
    if (!(flags & notify_request) || notifier.expired()) {
        lib::log::Log::log(lib::log::Log::INFO, "%s: No notifier to answer the request, leaving it queued",
                           "try_proccess_request");
        return CodePair();
    }
    taken();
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
