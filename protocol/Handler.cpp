/*
 * Stores the current message's values; get_map() returns a reference, so later replacements show
 * through it.
 */
#include "protocol/Handler.h"

namespace zeph {
namespace protocol {

const std::map<std::string, std::string>& Handler::get_map() const {
    return map;
}

void Handler::set_map(const std::map<std::string, std::string>& values) {
    if (&values != &map) {
        map = values;
    }
}

} // namespace protocol
} // namespace zeph
