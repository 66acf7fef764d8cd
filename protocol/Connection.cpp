#include "protocol/Connection.h"

#include <utility>

namespace zeph {
namespace protocol {

Connection::Connection(std::shared_ptr<formatter::resolver::Connection> native_connection)
    : native_connection(std::move(native_connection)) {}

std::shared_ptr<formatter::resolver::Connection> Connection::get_native_connection() const {
    return native_connection;
}

bool Connection::is_valid() {
    // A default-made handle has no link to ask; it is simply not valid.
    return native_connection && native_connection->is_valid();
}

void Connection::close() {
    if (native_connection) {
        native_connection->close();
    }
}

} // namespace protocol
} // namespace zeph
