// C interface: the host program launcher.
#include "tavrin/client_capi.h"

#include "Guard.h"
#include "Text.h"
#include "lib/net/tcp/Helper.h"
#include "lib/log/Log.h"
#include "protocol/Starter.h"
#include "protocol/StartupSync.h"

#include <boost/interprocess/sync/named_semaphore.hpp>

#include <cstdint>
#include <string>

using tavrin::capi::guarded;
using tavrin::capi::guarded_void;

namespace {

zeph::protocol::Starter* starter_of(tavrin_handle_t* handle)
{
    return handle ? reinterpret_cast<zeph::protocol::Starter*>(*handle) : nullptr;
}

// A free port above the system's range (1025 to 29999): drawn candidates 0 to 1024 are drawn
// again, since 0 always binds and the low ports are the system's. Raises
// lib::net::tcp::Helper::NoAvailablePort when a draw finds no free candidate.
unsigned short free_port()
{
    unsigned short port = 0;
    do {
        port = lib::net::tcp::Helper::get_random_available_port();
    } while (port <= 1024);
    return port;
}

// A program killed after it signalled its start leaves the signal's name posted, and the next
// connection_connect to that address and port would return from its wait at once, while the new
// program is still starting. The name goes before the new program starts, so the program makes
// a fresh one and the wait lasts until the new program has signalled.
void remove_stale_startup_signal(const std::string& address, unsigned short port)
{
    const std::string name = zeph::protocol::StartupSync::make_name(address, port);
    if (boost::interprocess::named_semaphore::remove(name.c_str()))
        lib::log::Log::log(lib::log::Log::INFO, "%s: Removed a stale start-up signal '%s'", "tavrin_start",
                           name.c_str());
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
        unsigned short port = requested;
        try {
            if (port == 0)
                port = free_port();
        } catch (const lib::net::tcp::Helper::NoAvailablePort&) {
            return TAVRIN_START_NO_PORT;
        }
        remove_stale_startup_signal(address, port);
        // boost::process::process_error (the system could not create or execute the process)
        // and every other failure become TAVRIN_START_SPAWN_FAILED through the guard.
        if (starter->start(address, port) == 0)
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
