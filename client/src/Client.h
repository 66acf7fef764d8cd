#pragma once

#include "protocol/connection/TCPClient.h"

#include <mutex>
#include <string>

namespace tavrin {
namespace capi {

/// The client object behind `connection_t.client`: the protocol's client connection plus what
/// the C functions need to share one link between threads.
class Client : public zeph::protocol::connection::TCPClient {
public:
    /// A client for `ip` and the low 16 bits of `port`; throws boost::system::system_error for a
    /// text that is no IP address.
    Client(const std::string& ip, unsigned int port);

    /// Held on the caller's thread for the whole of a call that sends a request and waits for
    /// its reply. Replies carry no request id and are matched to their request by order alone,
    /// so one such call is in flight per connection; the others wait here for their turn.
    std::mutex& exchange_mutex();

private:
    std::mutex exchange;
};

} // namespace capi
} // namespace tavrin
