/*
 * Adds the wake-up for a blocked receive first, and only then checks the watched connection, so
 * the waiting loop is released whether or not a notifier is attached.
 */
#include "formatter/resolver/connection/WaiterNotifier.h"

#include "lib/log/Log.h"

namespace formatter {
namespace resolver {
namespace connection {

WaiterNotifier::WaiterNotifier(std::weak_ptr<lib::net::tcp::Connection> connection) : connection(std::move(connection)) {}

bool WaiterNotifier::notify()
{
    lib::Waiter::notify();
    lib::log::Log::log(lib::log::Log::INFO, "%s: DEBUG - WAITER called", "notify");
    auto attached = notifier.lock();
    if (attached) {
        auto watched = connection.lock();
        // An expired connection counts as lost, just like a closed one; while it is open, the
        // attached notifier hears nothing.
        if (!watched || !watched->is_connected())
            attached->notify();
    }
    return false;
}

} // namespace connection
} // namespace resolver
} // namespace formatter
