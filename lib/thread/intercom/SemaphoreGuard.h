#pragma once

#include <boost/interprocess/sync/interprocess_semaphore.hpp>

namespace lib {
namespace thread {
namespace intercom {

/// Takes a counting semaphore on construction and gives it back exactly once.
class SemaphoreGuard {
public:
    using semaphore_type = boost::interprocess::interprocess_semaphore;

    /// Waits on the semaphore (takes one unit).
    explicit SemaphoreGuard(semaphore_type* semaphore) : semaphore(semaphore)
    {
        if (this->semaphore)
            this->semaphore->wait();
    }
    /// Waits on the semaphore (takes one unit).
    explicit SemaphoreGuard(semaphore_type& semaphore) : SemaphoreGuard(&semaphore) {}

    /// Gives the unit back unless release() already did.
    ~SemaphoreGuard() { release(); }
    SemaphoreGuard(const SemaphoreGuard&) = delete;
    SemaphoreGuard& operator=(const SemaphoreGuard&) = delete;

    /// Gives the unit back now; later calls and the destructor do nothing.
    void release()
    {
        if (semaphore) {
            semaphore->post();
            semaphore = nullptr;
        }
    }

private:
    semaphore_type* semaphore;
};

} // namespace intercom
} // namespace thread
} // namespace lib
