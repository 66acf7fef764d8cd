/*
 * Owns the wrapper that fills the map from a reply and then runs callback(), and offers the stored
 * values through getters. Before the first reply the map has no type, so get_type throws, while
 * the other two getters return empty text.
 */
#include "protocol/handler/ResponseHandler.h"

#include <stdexcept>

namespace zeph {
namespace protocol {
namespace handler {

namespace {
std::string value_or_empty(const std::map<std::string, std::string>& map, const char* key)
{
    const auto found = map.find(key);
    return found == map.end() ? std::string() : found->second;
}
} // namespace

// The wrapper just stores the pointer, so passing this during construction is fine.
ResponseHandler::ResponseHandler() : native_handler(new _ImplResponseCallback(this)) {}

ResponseHandler::~ResponseHandler()
{
    delete native_handler;
}

HandlerWrapper* ResponseHandler::get_native_handler()
{
    return native_handler;
}

std::string ResponseHandler::get_type() const
{
    const auto found = map.find("type");
    if (found == map.end())
        throw std::runtime_error(
            "Ou, the requested data does not contain 'type' key. Maybe mishmash in handler/message?");
    return found->second;
}

std::string ResponseHandler::get_code() const
{
    return value_or_empty(map, "code");
}

std::string ResponseHandler::get_response() const
{
    return value_or_empty(map, "response");
}

} // namespace handler
} // namespace protocol
} // namespace zeph
