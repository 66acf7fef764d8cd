#pragma once

#include <memory>

namespace lib {
namespace net {
namespace tcp {

class Connection;

/// Base of a connection's receiver and sender: a weak reference to the connection served.
class ServerVirtualHandler {
public:
    /// Serves `connection` without keeping it alive.
    explicit ServerVirtualHandler(std::weak_ptr<Connection> connection) : connection(std::move(connection)) {}
    virtual ~ServerVirtualHandler() = default;

protected:
    std::weak_ptr<Connection> connection;
};

} // namespace tcp
} // namespace net
} // namespace lib
