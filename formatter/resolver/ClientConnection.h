#pragma once

#include "formatter/resolver/Connection.h"

namespace formatter {
namespace resolver {

/// The client side's message connection: a connection that connects and disconnects itself.
class ClientConnection : public Connection {
public:
    ~ClientConnection() override = default;

    /// Connects to the server; true on success.
    virtual bool connect() = 0;
    /// Closes the link and stops its I/O; true when it was open and closed cleanly.
    virtual bool disconnect() = 0;
};

} // namespace resolver
} // namespace formatter
