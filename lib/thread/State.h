#pragma once

#include "lib/thread/TaskStateEnum.h"
#include "lib/thread/ThreadStateEnum.h"

#include <atomic>
#include <cstdio>
#include <stdexcept>

namespace lib {
namespace thread {

/// The one value of each state enum that may always be assigned.
template <class E>
struct StateReset;

template <>
struct StateReset<TaskStateEnum> {
    static constexpr int value = FINISHED;
};

template <>
struct StateReset<ThreadStateEnum> {
    static constexpr int value = IDLE;
};

/// An atomic state whose assignment may only move forward (or back to the reset value).
template <class E>
class State {
public:
    /// Starts at the given value.
    explicit State(E initial) : value(static_cast<int>(initial)) {}
    State(const State& other) : value(other.value.load()) {}

    /// Validated assignment: prints "STATE: <value>" and throws "Invalid state change" on a step back.
    State& operator=(const State& other)
    {
        set(other.get());
        return *this;
    }

    /// Validated assignment of a plain enum value.
    State& operator=(E next)
    {
        set(next);
        return *this;
    }

    /// The current value; lock-free, readable from any thread.
    E get() const { return static_cast<E>(value.load()); }
    operator E() const { return get(); }

private:
    void set(E next)
    {
        const int wanted = static_cast<int>(next);
        int current = value.load();
        // Compare-and-swap so that the check and the store are one step even under contention.
        while (wanted >= current || wanted == StateReset<E>::value) {
            if (value.compare_exchange_weak(current, wanted))
                return;
        }
        std::fprintf(stdout, "STATE: %d\n", wanted);
        std::fflush(stdout);
        throw std::runtime_error("Invalid state change");
    }

    std::atomic<int> value;
};

} // namespace thread
} // namespace lib
