#pragma once

#include "lib/Notifier.h"

#include <boost/interprocess/sync/interprocess_semaphore.hpp>

#include <chrono>

namespace lib {

/// A notifier that counts events; wait_for_order() takes one.
class Waiter : public Notifier {
public:
    /// Count 0.
    Waiter();
    ~Waiter() override = default;

    /// Adds one to the count; never blocks; returns false. Any thread.
    bool notify() override;
    /// Blocks until the count is above zero, then takes one. No time limit.
    void wait_for_order();
    /// Like wait_for_order() but gives up after `timeout`; true when one was taken.
    bool wait_for_order(std::chrono::milliseconds timeout);

private:
    boost::interprocess::interprocess_semaphore semaphore;
};

} // namespace lib
