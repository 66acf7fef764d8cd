#pragma once

#include "lib/log/Log.h"

#include <exception>
#include <utility>

namespace tavrin {
namespace capi {

/// Runs `body` and turns any failure raised in it into `failure`, after an ERROR log line
/// naming `function`: no exception crosses the C interface. Caller's thread.
template <class Body>
int guarded(const char* function, int failure, Body&& body) noexcept
{
    try {
        return std::forward<Body>(body)();
    } catch (const std::exception& e) {
        try {
            lib::log::Log::log(lib::log::Log::ERROR, "%s: failed: %s", function, e.what());
        } catch (...) {
        }
    } catch (...) {
        try {
            lib::log::Log::log(lib::log::Log::ERROR, "%s: failed", function);
        } catch (...) {
        }
    }
    return failure;
}

/// The same for the functions without a result: a failure is logged and swallowed.
template <class Body>
void guarded_void(const char* function, Body&& body) noexcept
{
    guarded(function, 0, [&]() {
        std::forward<Body>(body)();
        return 0;
    });
}

} // namespace capi
} // namespace tavrin
