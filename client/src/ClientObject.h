#pragma once

#include "tavrin/client_capi.h"

#include "Client.h"
#include "protocol/Connection.h"

#include <memory>

namespace tavrin {
namespace capi {

/// The client object behind `connection_t.client`, or nullptr.
inline Client* client_object(const connection_t* connection)
{
    return connection ? static_cast<Client*>(connection->client) : nullptr;
}

/// A protocol connection over the structure's client object that never deletes it: the object
/// belongs to its connection_t and goes only with connection_destroy.
inline zeph::protocol::Connection protocol_connection(const connection_t* connection)
{
    std::shared_ptr<formatter::resolver::Connection> native(client_object(connection),
                                                            [](formatter::resolver::Connection*) {});
    return zeph::protocol::Connection(native);
}

} // namespace capi
} // namespace tavrin
