/*
 * Declares the four keys that the Config message fills in; the placeholder's type decides the
 * setter, text for "url" and "cache_path", int for "width" and "heigth".
 */
#include "protocol/temp/Config.h"

#include "formatter/temp/value/Values.h"

namespace zeph {
namespace protocol {
namespace temp {

using formatter::temp::value::IntValue;
using formatter::temp::value::StringValue;

Config::Config() {
    set(std::string("url"), StringValue());
    set(std::string("cache_path"), StringValue());
    set(std::string("width"), IntValue());
    set(std::string("heigth"), IntValue());
}

Config::~Config() = default;

} // namespace temp
} // namespace protocol
} // namespace zeph
