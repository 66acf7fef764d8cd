/*
 * Coordinates the receive loops of one connection through a single mutex and a generation counter.
 * A loop registers, then repeats claim(): it gets a queued body to look at, the turn to read, or a
 * reason to end, and otherwise sleeps until the generation moves. Each claimed body is settled
 * with used(), passed_over() or release(), and a body freshly read but unusable goes in through
 * queue(). Senders announce replies beforehand with expect_reply(), and keep() and prune() match
 * bodies against those waits.
 */
#include "formatter/resolver/commun/ForwardPacket.h"

#include "formatter/resolver/Connection.h"
#include "formatter/trans/TransactionHolder.h"
#include "formatter/trans/processer/Response.h"
#include "lib/log/Log.h"

#include <algorithm>
#include <exception>
#include <map>
#include <typeinfo>

namespace formatter {
namespace resolver {
namespace commun {

constexpr std::size_t ForwardPacket::max_queued_bodies;
constexpr std::size_t ForwardPacket::max_queued_bytes;

/// A call's wait for the reply to its request: while its holder lives, up to `capacity()` replies
/// that fit the holder's reply side are kept for it.
struct ForwardPacket::ReplyWait {
    // Weak, so the wait does not prolong the call: an expired holder is the sign that the call is
    // over.
    std::weak_ptr<::formatter::trans::TransactionHolder> holder;
    // Compared for identity and never dereferenced, since the holder may already be gone.
    const ::formatter::trans::TransactionHolder* key = nullptr;
    std::shared_ptr<::formatter::trans::TransactionHolder> prototype;
    std::string id;
    // Requests sent whose replies were not taken yet.
    unsigned sent = 0;
    // The loops of the holder that accept replies.
    std::set<std::uint64_t> loop_tokens;

    // Two requests sent give 2; none sent but a reply-accepting loop running gives 1; neither
    // gives 0, and prune() then lets kept replies go.
    std::size_t capacity() const { return sent > 0 ? sent : (loop_tokens.empty() ? 0 : 1); }
};

namespace {

// Whether `data` fits what a fresh instance of `prototype`'s transaction accepts.
bool fits(const std::shared_ptr<::formatter::trans::TransactionHolder>& prototype,
                const ::formatter::base::StringTree& data)
{
    // Tries the data on a throwaway instance, so testing a body leaves the prototype unfilled; an
    // exception counts as not fitting.
    try {
        return accepts(prototype->create_new()->response(), data);
    } catch (const std::exception&) {
        return false;
    }
}

bool known_kind(const std::vector<std::shared_ptr<::formatter::trans::TransactionHolder>>& kinds,
                const ::formatter::trans::TransactionHolder& holder)
{
    const std::string id = holder.id();
    // Both the id and the dynamic type must match, so holders of different classes sharing an id
    // are recorded as separate kinds.
    return std::any_of(kinds.begin(), kinds.end(),
                       [&](const auto& kind) { return kind->id() == id && typeid(*kind) == typeid(holder); });
}

void log_discard(const std::shared_ptr<::formatter::base::Bytes>& body)
{
    lib::log::Log::log(lib::log::Log::INFO, "%s: No receive loop can use the message, discarding it (%zu bytes)",
                       "discard", body ? body->size() : std::size_t(0));
}

} // namespace

ForwardPacket::ForwardPacket() = default;
ForwardPacket::~ForwardPacket() = default;

std::unique_lock<std::mutex> ForwardPacket::lock()
{
    return std::unique_lock<std::mutex>(mutex);
}

// Call with the mutex held. claim() sleeps on the counter, so a notification without the increment
// would not end its wait.
void ForwardPacket::changed()
{
    ++generation;
    state_changed.notify_all();
}

// Finds or creates the wait of a non-null holder, with the mutex held. The expiry test matters
// because a new holder can be allocated at the address of a dead one, whose wait must not be
// inherited.
std::shared_ptr<ForwardPacket::ReplyWait>
ForwardPacket::wait_of(const std::shared_ptr<::formatter::trans::TransactionHolder>& holder)
{
    for (const auto& wait : waits)
        if (wait->key == holder.get() && !wait->holder.expired())
            return wait;
    auto wait = std::make_shared<ReplyWait>();
    wait->holder = holder;
    wait->key = holder.get();
    wait->prototype = holder->create_new();
    wait->id = holder->id();
    waits.push_back(wait);
    return wait;
}

std::uint64_t ForwardPacket::register_loop(const std::shared_ptr<::formatter::trans::TransactionHolder>& holder,
                                           bool awaits_reply)
{
    auto guard = lock();
    const std::uint64_t loop = next_loop++;
    running_loops.insert(loop);
    if (awaits_reply && holder) {
        auto wait = wait_of(holder);
        wait->loop_tokens.insert(loop);
    }
    return loop;
}

void ForwardPacket::unregister_loop(std::uint64_t loop)
{
    auto guard = lock();
    running_loops.erase(loop);
    // Without its token a wait that has sent nothing drops to capacity 0, so the prune() that
    // follows discards what was kept for it.
    for (const auto& wait : waits)
        wait->loop_tokens.erase(loop);
    prune();
    changed();
}

std::size_t ForwardPacket::running_loop_count()
{
    auto guard = lock();
    return running_loops.size();
}

void ForwardPacket::expect_reply(const std::shared_ptr<::formatter::trans::TransactionHolder>& holder)
{
    if (!holder)
        return;
    auto guard = lock();
    prune();
    ++wait_of(holder)->sent;
    // Stored as a fresh instance that outlives the wait, so keep() can still recognise a late
    // reply after the call has ended.
    if (!known_kind(reply_kinds, *holder))
        reply_kinds.push_back(holder->create_new());
}

// Response::try_proccess_request() calls this before it decides whether to leave the body queued,
// so the kind is already known when keep() judges that body.
void ForwardPacket::request_seen(const std::shared_ptr<::formatter::trans::TransactionHolder>& holder)
{
    if (!holder)
        return;
    auto guard = lock();
    if (!known_kind(request_kinds, *holder))
        request_kinds.push_back(holder->create_new());
}

void ForwardPacket::withdraw_reply(const std::shared_ptr<::formatter::trans::TransactionHolder>& holder)
{
    // An unsent request and an answered one both mean one reply fewer to wait for, so the
    // bookkeeping is the same.
    reply_taken(holder);
}

void ForwardPacket::reply_taken(const std::shared_ptr<::formatter::trans::TransactionHolder>& holder)
{
    if (!holder)
        return;
    auto guard = lock();
    for (const auto& wait : waits) {
        // The test for sent > 0 stops the unsigned count from wrapping when a loop takes a reply
        // with no announced request.
        if (wait->key == holder.get() && !wait->holder.expired() && wait->sent > 0) {
            --wait->sent;
            break;
        }
    }
    prune();
    changed();
}

// Walks the queue oldest first, counting replies per wait, so the earliest ones fill the capacity.
// With capacity 1 and two kept replies, the first stays and the second is logged and erased. Needs
// the mutex held.
void ForwardPacket::prune()
{
    // Replies kept for a wait that is over (its call returned, or it needs fewer now) are
    // replies that no call waits for.
    std::map<const ReplyWait*, std::size_t> kept;
    for (auto it = entries.begin(); it != entries.end();) {
        const bool over = it->kept_for && (it->kept_for->holder.expired() ||
                                           kept[it->kept_for.get()] >= it->kept_for->capacity());
        if (!over) {
            if (it->kept_for)
                ++kept[it->kept_for.get()];
            ++it;
            continue;
        }
        // A busy entry must stay in the queue, because the loop holding it will refer to it by
        // number.
        if (it->busy) {
            // The loop looking at it decides again when it passes it over.
            it->kept_for.reset();
            ++it;
            continue;
        }
        log_discard(it->body);
        it = entries.erase(it);
    }
    waits.erase(std::remove_if(waits.begin(), waits.end(), [](const auto& wait) { return wait->holder.expired(); }),
                waits.end());
}

// Tries the live waits first, then the request kinds, then the reply kinds; a body matching none
// of them stays. The order matters: a body that fits both a request and a reply kind must be found
// as a request before it could be discarded.
bool ForwardPacket::keep(Entry& entry, const std::string& id, const ::formatter::base::StringTree& data)
{
    if (entry.kept_for)
        return true;
    for (const auto& wait : waits) {
        if (wait->id != id || wait->holder.expired())
            continue;
        // The entry being judged is not in this count, as its own kept_for is still empty here.
        const auto kept = std::count_if(entries.begin(), entries.end(),
                                        [&](const Entry& other) { return other.kept_for == wait; });
        if (static_cast<std::size_t>(kept) < wait->capacity() && fits(wait->prototype, data)) {
            entry.kept_for = wait;
            return true;
        }
    }
    for (const auto& kind : request_kinds) {
        if (kind->id() == id && fits(kind, data))
            return true;
    }
    for (const auto& kind : reply_kinds) {
        if (kind->id() == id && fits(kind, data)) {
            log_discard(entry.body);
            return false;
        }
    }
    return true;
}

// Drops one body per round and counts again: 257 small unkept bodies lose one. Busy bodies count
// towards the limits but cannot be dropped, so the total may stay above them until those are
// settled.
void ForwardPacket::enforce_bounds()
{
    for (;;) {
        std::size_t count = 0;
        std::size_t bytes = 0;
        for (const auto& entry : entries) {
            if (entry.kept_for)
                continue;
            ++count;
            bytes += entry.body ? entry.body->size() : 0;
        }
        if (count <= max_queued_bodies && bytes <= max_queued_bytes)
            return;
        // The oldest body that no call waits for and no loop is looking at; never the newest.
        auto oldest = std::find_if(entries.begin(), entries.end(),
                                   [](const Entry& entry) { return !entry.kept_for && !entry.busy; });
        // Being last in the queue means it is the newest, so a single 20 MiB body stays even
        // though it exceeds the byte limit.
        if (oldest == entries.end() || std::next(oldest) == entries.end())
            return;
        lib::log::Log::log(lib::log::Log::ERROR,
                           "%s: Too many unused messages are waiting, dropping the oldest (%zu bytes)", "queue",
                           oldest->body ? oldest->body->size() : std::size_t(0));
        entries.erase(oldest);
    }
}

// `cancelled` runs with the mutex held, so it must not call back into this object: the mutex is
// not recursive.
ForwardPacket::Claim ForwardPacket::claim(std::uint64_t loop, Connection& connection,
                                          const std::function<bool()>& cancelled)
{
    auto guard = lock();
    for (;;) {
        prune();
        // Asked before the queue is searched, so a cancel takes precedence over waiting bodies.
        if (cancelled())
            return Claim{Claim::cancelled, 0, nullptr};
        // A body that another loop is looking at may still be for this one: wait for it instead
        // of going to read (a loop blocked in the read would not see it come back).
        bool pending = false;
        for (auto& entry : entries) {
            if (entry.seen_by.count(loop))
                continue;
            if (entry.busy) {
                pending = true;
                continue;
            }
            // Marked at claim time rather than when settled, so this loop is not offered the body
            // again even if it later releases it.
            entry.seen_by.insert(loop);
            entry.busy = true;
            return Claim{Claim::queued, entry.number, entry.body};
        }
        if (!pending) {
            // A lost link still lets a loop take what was queued before; after that it ends.
            if (!connection.is_valid())
                return Claim{Claim::lost, 0, nullptr};
            if (!reading) {
                // Set under the same lock as the test, so two loops cannot both become the reader.
                reading = true;
                return Claim{Claim::read, 0, nullptr};
            }
        }
        // Taken while the mutex is held, so a change made once the wait releases it is noticed,
        // and a spurious wake-up goes back to sleep.
        const std::uint64_t seen = generation;
        state_changed.wait(guard, [&] { return generation != seen; });
    }
}

void ForwardPacket::used(std::uint64_t entry)
{
    auto guard = lock();
    // Entries are looked up by number because the deque may have changed since the claim, which
    // would invalidate iterators.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const Entry& other) { return other.number == entry; }),
                  entries.end());
    changed();
}

void ForwardPacket::passed_over(std::uint64_t entry, const std::string& id, const ::formatter::base::StringTree& data)
{
    auto guard = lock();
    // Runs while the entry is still busy: if its wait is over, prune() only clears kept_for, and
    // keep() below then judges the body afresh.
    prune();
    auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& other) { return other.number == entry; });
    if (found != entries.end()) {
        found->busy = false;
        if (!keep(*found, id, data))
            entries.erase(found);
    }
    enforce_bounds();
    changed();
}

// Skips keep() and the bounds, as the loop failed without an id and data to judge by. The body
// becomes claimable for loops that have not seen it.
void ForwardPacket::release(std::uint64_t entry)
{
    auto guard = lock();
    for (auto& other : entries)
        if (other.number == entry)
            other.busy = false;
    changed();
}

void ForwardPacket::read_done()
{
    auto guard = lock();
    reading = false;
    changed();
}

// The reader calls this before read_done(), so the body is visible before another loop can take
// the turn to read.
void ForwardPacket::queue(std::shared_ptr<::formatter::base::Bytes> body, std::uint64_t loop, const std::string& id,
                          const ::formatter::base::StringTree& data)
{
    auto guard = lock();
    prune();
    Entry entry;
    entry.number = next_entry++;
    entry.body = std::move(body);
    // The reader has already tried this body, so only other loops should be offered it.
    entry.seen_by.insert(loop);
    if (keep(entry, id, data)) {
        entries.push_back(std::move(entry));
        enforce_bounds();
    }
    // Needed even if the body was discarded, since prune() may have altered the queue.
    changed();
}

void ForwardPacket::wake_all()
{
    auto guard = lock();
    changed();
}

bool ForwardPacket::reader_active()
{
    auto guard = lock();
    return reading;
}

std::vector<std::shared_ptr<::formatter::base::Bytes>> ForwardPacket::queued()
{
    auto guard = lock();
    std::vector<std::shared_ptr<::formatter::base::Bytes>> bodies;
    for (const auto& entry : entries)
        bodies.push_back(entry.body);
    return bodies;
}

std::size_t ForwardPacket::queued_bytes()
{
    auto guard = lock();
    std::size_t bytes = 0;
    for (const auto& entry : entries)
        bytes += entry.body ? entry.body->size() : 0;
    return bytes;
}

// Accepting means a return of 0. The processer itself is handed the data, so callers that only
// want to test pass one from a fresh holder.
bool accepts(const std::shared_ptr<::formatter::trans::processer::Response>& processer,
             const ::formatter::base::StringTree& data)
{
    try {
        return processer && processer->accept(data) == 0;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace commun
} // namespace resolver
} // namespace formatter
