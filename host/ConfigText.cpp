#include "ConfigText.h"

#include "formatter/temp/value/Values.h"

namespace zeph {

using formatter::temp::value::StringValue;

ConfigText::ConfigText() {
    set(std::string("url"), StringValue());
    set(std::string("cache_path"), StringValue());
    set(std::string("width"), StringValue());
    set(std::string("heigth"), StringValue());
}

ConfigText::~ConfigText() = default;

} // namespace zeph
