// C interface: the client connection.
#include "tavrin/client_capi.h"

#include "ClientObject.h"
#include "Guard.h"
#include "Text.h"
#include "lib/log/Log.h"

#include <boost/system/system_error.hpp>

#include <cstring>
#include <memory>

using tavrin::capi::guarded;
using tavrin::capi::guarded_void;
using ClientObject = tavrin::capi::Client;
using tavrin::capi::client_object;

namespace {

int address_status(const char* address, std::size_t limit)
{
    if (!address)
        return ADDRESS_NULL;
    const std::size_t length = strnlen(address, limit);
    return length >= 1 && length <= 15 ? ADDRESS_VALID : ADDRESS_BAD_LENGTH;
}

} // namespace

extern "C" {

void connection_init(connection_t* connection)
{
    if (connection)
        std::memset(connection, 0, sizeof(*connection));
}

int validate_address(const char* address)
{
    // Anything longer than 15 characters fails alike, so the scan stops after 16.
    return address_status(address, 16);
}

int connection_validate_struct(connection_t* connection)
{
    return connection ? address_status(connection->address, sizeof(connection->address)) : ADDRESS_NULL;
}

int connection_connect(connection_t* connection)
{
    return guarded("connection_connect", CONNECTION_CONNECT_INTERNAL_ERROR, [&]() {
        if (!connection)
            return CONNECTION_CONNECT_INTERNAL_ERROR;
        // The client the structure holds may be in use by other threads and goes only with
        // connection_destroy; a second connect is refused before it waits or connects.
        if (connection->client) {
            lib::log::Log::log(lib::log::Log::ERROR, "%s: The structure already holds a client; destroy it first",
                               "connection_connect");
            return CONNECTION_CONNECT_INTERNAL_ERROR;
        }
        std::unique_ptr<ClientObject> client;
        try {
            client = std::make_unique<ClientObject>(tavrin::capi::array_text(connection->address),
                                                    static_cast<unsigned int>(connection->port));
        } catch (const boost::system::system_error& e) {
            lib::log::Log::log(lib::log::Log::ERROR, "%s: Bad address '%s': %s", "connection_connect",
                               tavrin::capi::array_text(connection->address).c_str(), e.what());
            return CONNECTION_CONNECT_BAD_ADDRESS;
        }
        if (!client->wait_for_server_startup())
            return CONNECTION_CONNECT_NO_STARTUP;
        if (!client->connect())
            return CONNECTION_CONNECT_FAILED;
        connection->client = client.release();
        return CONNECTION_CONNECT_OK;
    });
}

int connection_is_valid(connection_t* connection)
{
    return guarded("connection_is_valid", CONNECTION_NOT_VALID, [&]() {
        ClientObject* client = client_object(connection);
        return client && client->is_connected() ? CONNECTION_VALID : CONNECTION_NOT_VALID;
    });
}

int connection_disconnect(connection_t* connection)
{
    return guarded("connection_disconnect", CONNECTION_DISCONNECT_ERROR, [&]() {
        ClientObject* client = client_object(connection);
        if (!client)
            return CONNECTION_DISCONNECT_NO_CLIENT;
        return client->disconnect() ? CONNECTION_DISCONNECT_OK : CONNECTION_DISCONNECT_ERROR;
    });
}

void connection_destroy(connection_t* connection)
{
    if (!connection)
        return;
    ClientObject* client = client_object(connection);
    guarded_void("connection_destroy", [&]() {
        if (!client)
            return;
        // A still-connected client is disconnected first; the client's destructor also joins
        // the I/O thread of a link that the program closed, so no I/O thread outlives the
        // structure.
        std::unique_ptr<ClientObject> owned(client);
        if (owned->is_connected())
            owned->disconnect();
    });
    std::memset(connection, 0, sizeof(*connection));
}

} // extern "C"
