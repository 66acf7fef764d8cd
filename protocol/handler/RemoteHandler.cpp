#include "protocol/handler/RemoteHandler.h"

#include "protocol/MessageIdStatic.h"

namespace zeph {
namespace protocol {
namespace handler {

std::string RemoteHandler::id() const
{
    return MessageIdStatic<message::RemoteCallback>::id();
}

} // namespace handler
} // namespace protocol
} // namespace zeph
