#pragma once

#include <memory>
#include <string>

#include <boost/interprocess/sync/named_semaphore.hpp>

namespace zeph {
namespace protocol {

/// Named operating-system semaphore by which the program tells the client library that its
/// TCP server is about to listen. Each instance is used by one thread of its process.
class StartupSync {
public:
    /// Result of `wait()`: the peer has posted.
    static constexpr int POSTED = 1;
    /// Result of `wait()`: the deadline passed without a post.
    static constexpr int TIMED_OUT = 2;
    /// Result of `wait()` and `post()`: the semaphore is not open or the system refused.
    static constexpr int FAILED = 3;
    /// Result of `post()`: the semaphore was incremented.
    static constexpr int DONE = 1;

    /// Opens the semaphore of `address` and `port`, creating it with count 0 if it is absent.
    StartupSync(const std::string& address, unsigned int port);
    StartupSync(const StartupSync&) = delete;
    StartupSync& operator=(const StartupSync&) = delete;
    /// Removes the name from the system, then closes the semaphore.
    virtual ~StartupSync();

    /// Waits until the semaphore can be decremented, at most 10 seconds.
    int wait();
    /// Increments the semaphore once.
    int post();

    /// Whether the constructor managed to open the semaphore.
    bool is_valid() const;
    /// The semaphore's name as both sides derive it.
    const std::string& get_name() const;

    /// "tavrin" + address + decimal port, every "." replaced by "l".
    static std::string make_name(const std::string& address, unsigned int port);

private:
    bool valid = false;
    std::string name;
    std::shared_ptr<boost::interprocess::named_semaphore> semaphore;
};

} // namespace protocol
} // namespace zeph
