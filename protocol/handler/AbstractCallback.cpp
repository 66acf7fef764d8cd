/*
 * Gives callback handlers their wrapper and reads the request's values for them. The wrapper fills
 * the map before it runs callback, so the getters return the current request's values during that
 * call.
 */
#include "protocol/handler/AbstractCallback.h"

#include "protocol/handler/impl/AbstractCallbackWrapper.h"

namespace zeph {
namespace protocol {
namespace handler {

namespace {
std::string value_or_empty(const std::map<std::string, std::string>& map, const std::string& key) {
    const auto found = map.find(key);
    return found == map.end() ? std::string() : found->second;
}
} // namespace

AbstractCallback::AbstractCallback() : native_handler(new impl::AbstractCallbackWrapper(this)) {}

// Defined here because unique_ptr needs the complete wrapper type to delete it.
AbstractCallback::~AbstractCallback() = default;

zeph::protocol::HandlerWrapper* AbstractCallback::get_native_handler() {
    return native_handler.get();
}

std::string AbstractCallback::get_function_name() const {
    return value_or_empty(get_map(), "function_name");
}

std::string AbstractCallback::get_argument() const {
    return value_or_empty(get_map(), "argument");
}

} // namespace handler
} // namespace protocol
} // namespace zeph
