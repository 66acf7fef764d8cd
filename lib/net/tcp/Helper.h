#pragma once

#include <stdexcept>

namespace lib {
namespace net {
namespace tcp {

/// Free-port picking for the client library's launcher; statics only.
class Helper {
public:
    Helper() = delete;

    /// Raised by `get_random_available_port` after ten refused candidates; its text is empty.
    class NoAvailablePort : public std::runtime_error {
    public:
        NoAvailablePort() : std::runtime_error("") {}
    };

    /// One randomly drawn port number (0 to 29999) that was free at the moment of the test.
    /// Throws NoAvailablePort after ten refused candidates.
    static unsigned short get_random_available_port();

    /// Whether an IPv4 TCP socket can be bound to `port` on 0.0.0.0.
    static bool is_port_available(unsigned short port);
};

} // namespace tcp
} // namespace net
} // namespace lib
