#include "formatter/resolver/commun/ForwardPacket.h"

#include "formatter/resolver/Connection.h"
#include "lib/log/Log.h"

#include <algorithm>

namespace formatter {
namespace resolver {
namespace commun {

constexpr std::chrono::milliseconds ForwardPacket::discard_grace;
constexpr unsigned ForwardPacket::discard_passes;

boost::interprocess::interprocess_semaphore ForwardPacket::sem(1);
std::queue<ForwardPacket::Entry> ForwardPacket::data_queue;
std::mutex ForwardPacket::loops_mutex;
std::set<std::uint64_t> ForwardPacket::running_loops;
std::uint64_t ForwardPacket::next_loop = 1;

std::shared_ptr<::formatter::base::Bytes> ForwardPacket::pop_data(std::shared_ptr<Connection> connection)
{
    return take(connection).body;
}

ForwardPacket::Entry ForwardPacket::take(const std::shared_ptr<Connection>& connection)
{
    if (!data_queue.empty()) {
        Entry entry = std::move(data_queue.front());
        data_queue.pop();
        return entry;
    }
    Entry entry;
    entry.body = connection->receive();
    entry.queued_at = std::chrono::steady_clock::now();
    return entry;
}

void ForwardPacket::pass_over(Entry entry, std::uint64_t loop)
{
    entry.passed_by.insert(loop);
    ++entry.passes;
    bool everyone_passed = false;
    {
        std::lock_guard<std::mutex> lock(loops_mutex);
        everyone_passed = std::includes(entry.passed_by.begin(), entry.passed_by.end(), running_loops.begin(),
                                        running_loops.end());
    }
    const bool waited = std::chrono::steady_clock::now() - entry.queued_at >= discard_grace;
    if ((everyone_passed && waited) || entry.passes >= discard_passes) {
        lib::log::Log::log(lib::log::Log::INFO, "%s: No receive loop can use the message, discarding it (%u bytes)",
                           "pass_over", static_cast<unsigned>(entry.body->size()));
        return;
    }
    data_queue.push(std::move(entry));
}

std::uint64_t ForwardPacket::register_loop()
{
    std::lock_guard<std::mutex> lock(loops_mutex);
    const std::uint64_t loop = next_loop++;
    running_loops.insert(loop);
    return loop;
}

void ForwardPacket::unregister_loop(std::uint64_t loop)
{
    std::lock_guard<std::mutex> lock(loops_mutex);
    running_loops.erase(loop);
}

std::size_t ForwardPacket::running_loop_count()
{
    std::lock_guard<std::mutex> lock(loops_mutex);
    return running_loops.size();
}

} // namespace commun
} // namespace resolver
} // namespace formatter
