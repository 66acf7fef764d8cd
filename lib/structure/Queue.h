#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <stdexcept>

namespace lib {
namespace structure {

/// A locked FIFO.
template <class T>
class Queue {
public:
    /// Appends at the back. Any thread.
    void push(const T& item)
    {
        std::lock_guard<std::mutex> lock(mutex);
        items.push_back(item);
    }

    /// Removes and returns the front element; throws std::out_of_range when empty.
    T pop()
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (items.empty())
            throw std::out_of_range("Queue is empty");
        T item = items.front();
        items.pop_front();
        return item;
    }

    /// Moves the front element into `item` when there is one; never throws for an empty queue.
    bool try_pop(T& item)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (items.empty())
            return false;
        item = items.front();
        items.pop_front();
        return true;
    }

    // The emptiness test is taken under the queue's mutex, so a consumer on another thread than
    // the producer reads a consistent count.
    /// Number of queued elements.
    std::size_t size() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return items.size();
    }

    /// True when nothing is queued.
    bool empty() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return items.empty();
    }

private:
    std::deque<T> items;
    mutable std::mutex mutex;
};

} // namespace structure
} // namespace lib
