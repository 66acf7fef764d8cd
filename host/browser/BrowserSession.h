#pragma once

#include "browser/BrowserConfig.h"
#include "protocol/connection/ServerConnection.h"

namespace zeph {
namespace browser {

/// The one browser session of a process: its configuration and the connection to the client
/// library. Always held by a shared pointer.
struct BrowserSession {
    /// Written by the configuration exchange (accept's thread) before the engine starts; read only
    /// afterwards, so reads need no lock.
    BrowserConfig config;
    /// Empty until the acceptor assigns the accepted connection; stays empty in the sub-process role.
    zeph::protocol::connection::ServerConnection connection;
};

} // namespace browser
} // namespace zeph
