#pragma once

#include "formatter/base/Types.h"

#include <boost/interprocess/sync/interprocess_semaphore.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <queue>
#include <set>

namespace formatter {
namespace resolver {
class Connection;

namespace commun {

/// The state that every receive loop of the process shares: the semaphore by which the loops
/// take turns and the queue of message bodies that a loop read and could not use.
///
/// A queued body that no running loop can use is discarded (with an INFO line) once every loop
/// that is running has passed it over and it has waited `discard_grace` (time for a loop that has
/// just sent its request to start waiting), or once it has been passed over `discard_passes`
/// times in all; otherwise it would stay at the front for ever and no loop would read its
/// connection again.
class ForwardPacket {
public:
    /// One queued body and who has passed it over.
    struct Entry {
        std::shared_ptr<::formatter::base::Bytes> body;
        std::chrono::steady_clock::time_point queued_at{};
        std::set<std::uint64_t> passed_by;
        unsigned passes = 0;
    };

    static constexpr std::chrono::milliseconds discard_grace{250};
    static constexpr unsigned discard_passes = 2000;

    /// Count 1: held by a loop for each pass; guards data_queue.
    static boost::interprocess::interprocess_semaphore sem;
    /// Bodies (envelope included) that a loop read and did not use, oldest first.
    static std::queue<Entry> data_queue;

    /// The next body for a loop: the front of data_queue, else connection->receive() (which
    /// blocks). Call with `sem` held.
    static std::shared_ptr<::formatter::base::Bytes> pop_data(std::shared_ptr<Connection> connection);
    /// Like pop_data, with the queue record of the body (a fresh one for a body just read).
    static Entry take(const std::shared_ptr<Connection>& connection);
    /// Puts back a body that the loop `loop` could not use, or discards it (see above). Call
    /// with `sem` held.
    static void pass_over(Entry entry, std::uint64_t loop);

    /// Records a running loop; returns its token. Any thread.
    static std::uint64_t register_loop();
    /// Forgets a loop that has ended. Any thread.
    static void unregister_loop(std::uint64_t loop);
    /// How many loops are running. Any thread.
    static std::size_t running_loop_count();

private:
    static std::mutex loops_mutex;
    static std::set<std::uint64_t> running_loops;
    static std::uint64_t next_loop;
};

} // namespace commun
} // namespace resolver
} // namespace formatter
