#pragma once

namespace lib {
namespace net {
namespace tcp {

/// Listening-socket settings of a Server.
struct ServerOptions {
    /// Listen backlog.
    int backlog = 12;
    /// SO_KEEPALIVE of the listening socket.
    bool keep_alive = false;
    /// SO_REUSEADDR of the listening socket.
    bool reuse_address = true;
};

} // namespace tcp
} // namespace net
} // namespace lib
