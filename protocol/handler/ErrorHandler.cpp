/*
 * Owns the wrapper that runs error() and reads the message and code that the wrapper stored in the
 * map beforehand.
 */
#include "protocol/handler/ErrorHandler.h"

#include "protocol/MessageIdStatic.h"

namespace zeph {
namespace protocol {
namespace handler {

ErrorHandler::ErrorHandler() : native_handler(new _ImplErrorCallback(this)) {}

ErrorHandler::~ErrorHandler()
{
    delete native_handler;
}

std::string ErrorHandler::id() const
{
    return MessageIdStatic<message::Error>::id();
}

HandlerWrapper* ErrorHandler::get_native_handler()
{
    return native_handler;
}

std::string ErrorHandler::get_message() const
{
    const auto found = map.find("message");
    return found == map.end() ? std::string() : found->second;
}

int ErrorHandler::get_code() const
{
    const auto found = map.find("code");
    // A missing code gives -1, while text that does not start with a number makes std::stoi throw.
    return found == map.end() ? -1 : std::stoi(found->second);
}

} // namespace handler
} // namespace protocol
} // namespace zeph
