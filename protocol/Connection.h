#pragma once

#include <memory>

#include "formatter/resolver/Connection.h"

namespace zeph {
namespace protocol {

/// The protocol's handle on a message connection; copies share the connection.
class Connection {
public:
    /// No connection.
    Connection() = default;
    /// Handle on `native_connection`.
    explicit Connection(std::shared_ptr<formatter::resolver::Connection> native_connection);
    Connection(const Connection&) = default;
    Connection& operator=(const Connection&) = default;
    virtual ~Connection() = default;

    /// The message connection behind this handle.
    std::shared_ptr<formatter::resolver::Connection> get_native_connection() const;
    /// Whether the link can still deliver messages; false without a connection.
    bool is_valid();
    /// Closes the link; nothing happens without a connection.
    void close();

protected:
    std::shared_ptr<formatter::resolver::Connection> native_connection;
};

} // namespace protocol
} // namespace zeph
