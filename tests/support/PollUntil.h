#pragma once
// Waiting for a condition that another process or thread brings about.

#include <chrono>
#include <functional>
#include <thread>

namespace tavrin::test {

/// Waits until `ready` holds, checking every 20 ms; false after `limit`.
inline bool poll_until(const std::function<bool()>& ready, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace tavrin::test
