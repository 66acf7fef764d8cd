#include "shared_storage/ResourceID.h"

#include <algorithm>
#include <stdexcept>

namespace zeph {
namespace shared_storage {

namespace {

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The texts become path components: allowing only plain letters or plain digits means no
// separator, dot, NUL or encoded character can ever take a path out of the storage directory.
bool is_plain_component(std::string_view text) {
    return std::all_of(text.begin(), text.end(), is_ascii_letter) ||
           std::all_of(text.begin(), text.end(), is_ascii_digit);
}

} // namespace

ResourceID::ResourceID(const std::string_view& name_space, const std::string_view& key)
    : name_space_(name_space), key_(key) {
    if (!is_plain_component(name_space_)) throw std::runtime_error("Namespace constraint violation!");
    if (!is_plain_component(key_)) throw std::runtime_error("Key constraint violation!");
}

} // namespace shared_storage
} // namespace zeph
