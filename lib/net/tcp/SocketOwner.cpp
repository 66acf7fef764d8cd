#include "lib/net/tcp/SocketOwner.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace lib {
namespace net {
namespace tcp {

namespace {

// How long the kernel's diagnostics may take to answer one lookup. They answer at once; the bound
// only keeps a broken netlink socket from stalling the caller.
constexpr int diagnostics_wait_ms = 1000;

// An address in the kernel's form: four 32-bit words in network order (IPv4 uses the first).
void address_words(const boost::asio::ip::address& address, __be32 words[4]) {
    std::memset(words, 0, 4 * sizeof(__be32));
    if (address.is_v4()) {
        const auto bytes = address.to_v4().to_bytes();
        std::memcpy(words, bytes.data(), bytes.size());
    } else {
        const auto bytes = address.to_v6().to_bytes();
        std::memcpy(words, bytes.data(), bytes.size());
    }
}

// The text /proc/net/tcp (tcp6) shows for an endpoint: each 32-bit word of the address as the
// kernel holds it, printed as a host-order number, then ":" and the port.
std::string table_text(const boost::asio::ip::tcp::endpoint& endpoint) {
    __be32 words[4];
    address_words(endpoint.address(), words);
    const int count = endpoint.address().is_v4() ? 1 : 4;
    std::string text;
    char part[16];
    for (int i = 0; i < count; ++i) {
        std::snprintf(part, sizeof(part), "%08X", static_cast<unsigned>(words[i]));
        text += part;
    }
    std::snprintf(part, sizeof(part), ":%04X", static_cast<unsigned>(endpoint.port()));
    return text + part;
}

} // namespace

bool SocketOwner::peer_uid(const boost::asio::ip::tcp::socket& socket, uid_t& uid) {
    boost::system::error_code local_error, peer_error;
    const auto local = socket.local_endpoint(local_error);
    const auto peer = socket.remote_endpoint(peer_error);
    if (local_error || peer_error)
        return false;
    return peer_uid(local, peer, uid);
}

bool SocketOwner::peer_uid(const boost::asio::ip::tcp::endpoint& local, const boost::asio::ip::tcp::endpoint& peer,
                           uid_t& uid) {
    if (local.address().is_v4() != peer.address().is_v4())
        return false;
    return ask_diagnostics(local, peer, uid) || read_table(local, peer, uid);
}

bool SocketOwner::ask_diagnostics(const boost::asio::ip::tcp::endpoint& local,
                                  const boost::asio::ip::tcp::endpoint& peer, uid_t& uid) {
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return false;
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message;
    std::memset(&message, 0, sizeof(message));
    message.header.nlmsg_len = sizeof(message);
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    // One socket by its exact address pair, not a dump of them all.
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.request.sdiag_family = peer.address().is_v4() ? AF_INET : AF_INET6;
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = ~0u;
    // The socket asked for is the peer's: its own end is `peer`, its other end `local`.
    message.request.id.idiag_sport = htons(peer.port());
    message.request.id.idiag_dport = htons(local.port());
    address_words(peer.address(), message.request.id.idiag_src);
    address_words(local.address(), message.request.id.idiag_dst);
    message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

    sockaddr_nl kernel;
    std::memset(&kernel, 0, sizeof(kernel));
    kernel.nl_family = AF_NETLINK;
    bool found = false;
    if (::sendto(fd, &message, sizeof(message), 0, reinterpret_cast<sockaddr*>(&kernel), sizeof(kernel)) ==
        static_cast<ssize_t>(sizeof(message))) {
        pollfd ready{fd, POLLIN, 0};
        alignas(nlmsghdr) char buffer[8192];
        ssize_t length = -1;
        if (::poll(&ready, 1, diagnostics_wait_ms) == 1)
            length = ::recv(fd, buffer, sizeof(buffer), 0);
        int left = length > 0 ? static_cast<int>(length) : 0;
        for (auto* reply = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(reply, left); reply = NLMSG_NEXT(reply, left)) {
            if (reply->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
                reply->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
                break; // an error (no such socket) or the end
            const auto* socket = static_cast<const inet_diag_msg*>(NLMSG_DATA(reply));
            if (socket->id.idiag_sport == htons(peer.port()) && socket->id.idiag_dport == htons(local.port())) {
                uid = static_cast<uid_t>(socket->idiag_uid);
                found = true;
                break;
            }
        }
    }
    ::close(fd);
    return found;
}

bool SocketOwner::read_table(const boost::asio::ip::tcp::endpoint& local, const boost::asio::ip::tcp::endpoint& peer,
                             uid_t& uid) {
    std::ifstream table(peer.address().is_v4() ? "/proc/net/tcp" : "/proc/net/tcp6");
    const std::string own_end = table_text(peer);
    const std::string other_end = table_text(local);
    std::string line;
    std::getline(table, line); // the column names
    while (std::getline(table, line)) {
        // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ...
        std::istringstream fields(line);
        std::string slot, own, other, state, queues, timer, retransmits;
        unsigned long owner = 0;
        if (!(fields >> slot >> own >> other >> state >> queues >> timer >> retransmits >> owner))
            continue;
        if (own == own_end && other == other_end) {
            uid = static_cast<uid_t>(owner);
            return true;
        }
    }
    return false;
}

} // namespace tcp
} // namespace net
} // namespace lib
