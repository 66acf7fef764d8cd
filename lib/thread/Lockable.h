#pragma once

#include <memory>

namespace lib {
namespace thread {

/// Base that owns a shared mutex of kind M; copies of the owner share the one mutex.
template <class M>
class Lockable {
public:
    Lockable() : mutex(std::make_shared<M>()) {}

    /// The owner's mutex.
    std::shared_ptr<M> mutex;
};

} // namespace thread
} // namespace lib
