/*
 * Lends out the connection's one mutex by reference; locking and unlocking stay with the caller.
 */
#include "Client.h"

namespace tavrin {
namespace capi {

Client::Client(const std::string& ip, unsigned int port) : zeph::protocol::connection::TCPClient(ip, port) {}

std::mutex& Client::exchange_mutex()
{
    return exchange;
}

} // namespace capi
} // namespace tavrin
