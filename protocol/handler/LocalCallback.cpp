/*
 * Supplies the LocalCallback message's id, fetched anew on each call, and leaves request handling
 * to the base class.
 */
#include "protocol/handler/LocalCallback.h"

#include "protocol/MessageIdStatic.h"
#include "protocol/message/LocalCallback.h"

namespace zeph {
namespace protocol {
namespace handler {

std::string LocalCallback::id() const {
    return zeph::protocol::MessageIdStatic<zeph::protocol::message::LocalCallback>::id();
}

} // namespace handler
} // namespace protocol
} // namespace zeph
