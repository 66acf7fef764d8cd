#pragma once

#include "lib/Waiter.h"
#include "lib/net/tcp/Connection.h"

#include <memory>

namespace formatter {
namespace resolver {
namespace connection {

/// Counts the wake-ups of a blocking receive (one per body, one per end of the receive chain, one
/// per cancel) and tells an attached notifier when it finds the watched connection lost.
class WaiterNotifier : public lib::Waiter {
public:
    /// Count 0, watching `connection`, no attached notifier.
    explicit WaiterNotifier(std::weak_ptr<lib::net::tcp::Connection> connection);
    ~WaiterNotifier() override = default;

    /// Adds one wake-up; tells the attached notifier when the connection is gone or closed.
    /// Network thread or a loop's thread.
    bool notify() override;

    /// The notifier told when the link is found lost; set once, before any loop runs.
    std::weak_ptr<lib::Notifier> notifier;

private:
    std::weak_ptr<lib::net::tcp::Connection> connection;
};

} // namespace connection
} // namespace resolver
} // namespace formatter
