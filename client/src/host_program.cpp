// C interface: the host program launcher.
#include "tavrin/client_capi.h"

#include "Guard.h"
#include "Text.h"
#include "lib/net/tcp/Helper.h"
#include "lib/log/Log.h"
#include "protocol/Starter.h"

#include <cstdint>
#include <string>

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
        // Library objects go only with their destroy function: a launcher that the handle still
        // holds (and its program) stays, rather than being lost or killed here.
        if (*handle) {
            lib::log::Log::log(lib::log::Log::ERROR, "%s: The handle already holds a launcher; destroy it first",
                               "tavrin_init");
            return;
        }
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
        // Only the low 16 bits count. When they are 0 (0, 65536, ...) the library chooses, as
        // for 0 itself: a program is never started on port 0.
        const auto requested = static_cast<unsigned short>(static_cast<uint32_t>(connection->port));
        unsigned short port = 0;
        try {
            // boost::process::process_error (the system could not create or execute the process)
            // and every other failure become TAVRIN_START_SPAWN_FAILED through the guard.
            port = requested == 0 ? starter->start(address) : starter->start(address, requested);
        } catch (const lib::net::tcp::Helper::NoAvailablePort&) {
            return TAVRIN_START_NO_PORT;
        }
        if (port == 0)
            return TAVRIN_START_NOT_STARTED;
        // A port the caller gave stays as written; a chosen one is written back.
        if (requested == 0)
            connection->port = port;
        return TAVRIN_START_OK;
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
