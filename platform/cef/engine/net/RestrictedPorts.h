#pragma once
/// The ports that browsers refuse for network loads (the Fetch standard's "bad ports"). WebKit
/// drops such a load without any load-failed report, so the engine reports it itself as
/// ERR_UNSAFE_PORT.

#include <string>

namespace tavrin::engine {

/// True when `url` is an http, https, ws or wss URL whose port is restricted.
bool uses_restricted_port(const std::string& url);

}  // namespace tavrin::engine
