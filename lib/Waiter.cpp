/*
 * Counts events in a semaphore, so a notify() that comes before the wait is kept and lets a later
 * wait return at once.
 */
#include "lib/Waiter.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace lib {

Waiter::Waiter() : semaphore(0) {}

bool Waiter::notify()
{
    semaphore.post();
    return false;
}

void Waiter::wait_for_order()
{
    semaphore.wait();
}

bool Waiter::wait_for_order(std::chrono::milliseconds timeout)
{
    // timed_wait takes an absolute UTC time, so the relative timeout is added to the current time.
    const auto deadline = boost::posix_time::microsec_clock::universal_time() +
                          boost::posix_time::milliseconds(timeout.count());
    return semaphore.timed_wait(deadline);
}

} // namespace lib
