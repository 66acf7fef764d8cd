#include "protocol/handler/LocalResponseHandler.h"

#include "protocol/MessageIdStatic.h"

namespace zeph {
namespace protocol {
namespace handler {

std::string LocalResponseHandler::id() const
{
    return MessageIdStatic<message::LocalCallback>::id();
}

} // namespace handler
} // namespace protocol
} // namespace zeph
