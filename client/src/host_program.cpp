// C interface: the host program launcher.
#include "tavrin/client_capi.h"

#include "Guard.h"
#include "Text.h"
#include "lib/net/tcp/Helper.h"
#include "protocol/Starter.h"

#include <boost/process/exception.hpp>

using tavrin::capi::guarded;
using tavrin::capi::guarded_void;

namespace {

zeph::protocol::Starter* starter_of(tavrin_handle_t* handle)
{
    return handle ? reinterpret_cast<zeph::protocol::Starter*>(*handle) : nullptr;
}

} // namespace

extern "C" {

void tavrin_init(tavrin_handle_t* handle, const char* path)
{
    guarded_void("tavrin_init", [&]() {
        if (!handle)
            return;
        *handle = reinterpret_cast<tavrin_handle_t>(new zeph::protocol::Starter(path ? path : ""));
    });
}

int tavrin_start(tavrin_handle_t* handle, connection_t* connection)
{
    return guarded("tavrin_start", TAVRIN_START_SPAWN_FAILED, [&]() {
        zeph::protocol::Starter* starter = starter_of(handle);
        if (!starter || !connection)
            return TAVRIN_START_NOT_STARTED;
        const std::string address = tavrin::capi::array_text(connection->address);
        try {
            if (connection->port != 0) {
                // Only the low 16 bits count; the field keeps what the caller wrote.
                const auto port = static_cast<unsigned short>(static_cast<uint32_t>(connection->port));
                return starter->start(address, port) == 0 ? TAVRIN_START_NOT_STARTED : TAVRIN_START_OK;
            }
            const unsigned short chosen = starter->start(address);
            if (chosen == 0)
                return TAVRIN_START_NOT_STARTED;
            connection->port = chosen;
            return TAVRIN_START_OK;
        } catch (const lib::net::tcp::Helper::NoAvailablePort&) {
            return TAVRIN_START_NO_PORT;
        }
        // boost::process::process_error (the system could not create or execute the process)
        // and every other failure become TAVRIN_START_SPAWN_FAILED through the guard.
    });
}

void tavrin_wait(tavrin_handle_t* handle)
{
    guarded_void("tavrin_wait", [&]() {
        if (zeph::protocol::Starter* starter = starter_of(handle))
            starter->wait();
    });
}

void tavrin_terminate(tavrin_handle_t* handle)
{
    guarded_void("tavrin_terminate", [&]() {
        if (zeph::protocol::Starter* starter = starter_of(handle))
            starter->terminate();
    });
}

void tavrin_destroy(tavrin_handle_t* handle)
{
    guarded_void("tavrin_destroy", [&]() {
        if (!handle || !*handle)
            return;
        zeph::protocol::Starter* starter = starter_of(handle);
        *handle = nullptr;
        delete starter;
    });
}

} // extern "C"
