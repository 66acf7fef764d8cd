#pragma once

#include "formatter/base/Types.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace formatter {
namespace trans {
class TransactionHolder;
namespace processer {
class Response;
} // namespace processer
} // namespace trans

namespace resolver {
class Connection;

namespace commun {

/// The state that the receive loops of one connection share: who reads the connection, the
/// bodies a loop read and could not use, and the replies that calls on this connection still
/// wait for. Every connection has its own, so loops of different connections never wait for
/// each other and a body is only ever taken by a loop of the connection it came on.
///
/// One loop at a time reads the connection (the reader); the others wait until a body is
/// queued, the reader is done, or they are cancelled. The reader keeps its turn until the body
/// it read is taken or queued, and no loop goes to read while a body it has not looked at is
/// in another loop's hands: a loop blocked in the read never misses a body meant for it.
///
/// A queued body is looked at once by each loop, in arrival order; it stays queued while it may
/// still be used:
/// - a reply that a call on this connection waits for (its request was sent and the call's
///   transaction holder is alive) is kept until that call takes it or ends;
/// - a reply of a transaction sent on this connection that no call waits for any more is
///   discarded with an INFO line;
/// - anything else (a request no running loop takes yet, a body no template here knows) waits
///   within the bounds below; beyond them the oldest such body is dropped with an ERROR line.
/// Reading goes on whatever the queue holds.
///
/// All members lock the state's own mutex; any thread.
class ForwardPacket {
public:
    /// How many unused bodies may wait (awaited replies are not counted).
    static constexpr std::size_t max_queued_bodies = 256;
    /// How many bytes of unused bodies may wait (awaited replies are not counted). A single
    /// newer body above this size is still kept, alone.
    static constexpr std::size_t max_queued_bytes = std::size_t(16) << 20;

    /// What a loop is to do next.
    struct Claim {
        enum Kind {
            queued,    ///< look at `body`, a queued body; then used() or passed_over()
            read,      ///< the loop is the reader now: read, then read_done() once the body is taken or queued
            cancelled, ///< the loop's cancel is pending
            lost,      ///< the connection is lost and nothing queued is left for this loop
        };
        Kind kind = lost;
        std::uint64_t entry = 0;
        std::shared_ptr<::formatter::base::Bytes> body;
    };

    ForwardPacket();
    ~ForwardPacket();
    ForwardPacket(const ForwardPacket&) = delete;
    ForwardPacket& operator=(const ForwardPacket&) = delete;

    /// Records a running loop of `holder` (may be empty); a loop that accepts replies counts as
    /// a wait for one. Returns the loop's token.
    std::uint64_t register_loop(const std::shared_ptr<::formatter::trans::TransactionHolder>& holder,
                                bool awaits_reply);
    /// Forgets a loop that has ended.
    void unregister_loop(std::uint64_t loop);
    /// How many loops run on this connection.
    std::size_t running_loop_count();

    /// A request of `holder` is about to be sent: its reply is waited for from now on, until a
    /// loop takes it or the holder is gone. Call before writing the request.
    void expect_reply(const std::shared_ptr<::formatter::trans::TransactionHolder>& holder);
    /// The request announced with expect_reply() could not be sent.
    void withdraw_reply(const std::shared_ptr<::formatter::trans::TransactionHolder>& holder);
    /// A loop of `holder` has taken its reply.
    void reply_taken(const std::shared_ptr<::formatter::trans::TransactionHolder>& holder);
    /// A loop accepted a request of `holder`'s transaction (a fresh holder that took its data):
    /// bodies of that shape are requests here, never replies to discard.
    void request_seen(const std::shared_ptr<::formatter::trans::TransactionHolder>& holder);

    /// Blocks until there is something for the loop `loop` to do; `cancelled` is asked under the
    /// state's lock each time the state changes. `connection` is the connection of this state.
    Claim claim(std::uint64_t loop, Connection& connection, const std::function<bool()>& cancelled);
    /// The claimed queued body was used: it leaves the queue.
    void used(std::uint64_t entry);
    /// The claimed queued body was not used by its loop; `id` and `data` are its envelope's
    /// contents (for deciding whether it is still waited for).
    void passed_over(std::uint64_t entry, const std::string& id, const ::formatter::base::StringTree& data);
    /// The claimed queued body stays queued as it was (its loop failed while looking at it).
    void release(std::uint64_t entry);
    /// The reader has finished its read (with or without a body).
    void read_done();
    /// Queues a body that the reader `loop` read and could not use.
    void queue(std::shared_ptr<::formatter::base::Bytes> body, std::uint64_t loop, const std::string& id,
               const ::formatter::base::StringTree& data);
    /// Wakes the waiting loops so that they look at the state again (a cancel was asked).
    void wake_all();

    /// Whether a loop has taken the reader's turn (for inspection).
    bool reader_active();
    /// The queued bodies, oldest first (for inspection).
    std::vector<std::shared_ptr<::formatter::base::Bytes>> queued();
    /// Total size of the queued bodies.
    std::size_t queued_bytes();

private:
    struct ReplyWait;
    struct Entry {
        std::uint64_t number = 0;
        std::shared_ptr<::formatter::base::Bytes> body;
        std::set<std::uint64_t> seen_by;
        bool busy = false;
        // The wait this body is kept for, when it is a reply that a call waits for.
        std::shared_ptr<ReplyWait> kept_for;
    };

    std::unique_lock<std::mutex> lock();
    std::shared_ptr<ReplyWait> wait_of(const std::shared_ptr<::formatter::trans::TransactionHolder>& holder);
    // Drops the waits whose holders are gone and the replies kept for them.
    void prune();
    // Decides, for a body no loop used, whether it stays; false when it was discarded.
    bool keep(Entry& entry, const std::string& id, const ::formatter::base::StringTree& data);
    void enforce_bounds();
    void changed();

    std::mutex mutex;
    std::condition_variable state_changed;
    std::uint64_t generation = 0;

    std::deque<Entry> entries;
    std::uint64_t next_entry = 1;
    std::set<std::uint64_t> running_loops;
    std::uint64_t next_loop = 1;
    bool reading = false;

    std::vector<std::shared_ptr<ReplyWait>> waits;
    // One holder per transaction kind whose request was sent here, to recognise its replies
    // after the waits are over.
    std::vector<std::shared_ptr<::formatter::trans::TransactionHolder>> reply_kinds;
    // One holder per transaction kind of which a loop accepted a request here. An answer sent
    // through a request sender (a reversed holder) makes the request's shape a "reply kind" too;
    // this keeps such requests from being discarded as replies.
    std::vector<std::shared_ptr<::formatter::trans::TransactionHolder>> request_kinds;
};

/// Whether `processer` takes `data` as its message: false for none, and when it raises.
bool accepts(const std::shared_ptr<::formatter::trans::processer::Response>& processer,
             const ::formatter::base::StringTree& data);

} // namespace commun
} // namespace resolver
} // namespace formatter
