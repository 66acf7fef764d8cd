#pragma once

#include <sys/types.h>

#include <boost/asio/ip/tcp.hpp>

namespace lib {
namespace net {
namespace tcp {

/// Who owns the other end of a connection on this machine; statics only.
class SocketOwner {
public:
    SocketOwner() = delete;

    /// The user id that owns the socket at `peer` whose other end is `local` (a connection made
    /// from this machine, e.g. on the loopback interface). Asks the kernel's socket diagnostics
    /// for the one socket of that address pair, and reads /proc/net/tcp (tcp6) when they do not
    /// answer. False when neither knows the socket (it has closed, or it is not on this machine).
    /// Any thread.
    static bool peer_uid(const boost::asio::ip::tcp::endpoint& local, const boost::asio::ip::tcp::endpoint& peer,
                         uid_t& uid);

    /// Same as peer_uid for an accepted socket's two ends. False also when they cannot be read.
    static bool peer_uid(const boost::asio::ip::tcp::socket& socket, uid_t& uid);

    /// The first source of peer_uid alone: the kernel's socket diagnostics (netlink).
    static bool ask_diagnostics(const boost::asio::ip::tcp::endpoint& local,
                                const boost::asio::ip::tcp::endpoint& peer, uid_t& uid);
    /// The second source of peer_uid alone: the kernel's socket table in /proc/net.
    static bool read_table(const boost::asio::ip::tcp::endpoint& local, const boost::asio::ip::tcp::endpoint& peer,
                           uid_t& uid);
};

} // namespace tcp
} // namespace net
} // namespace lib
