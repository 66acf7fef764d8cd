/*
 * Converts int, unsigned int and string content to text and back. Each method clears the error
 * flag first, so a caller sees the outcome of the latest call only; the numeric readers set it and
 * return 0 on failure.
 */
#include "formatter/base/type_bridge/ConcreteTypeBridge.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace formatter {
namespace base {
namespace type_bridge {

Text ConcreteTypeBridge<int>::concrete_to_serialized(const int& value, bool& error) const
{
    error = false;
    return Text(std::to_string(value));
}

int ConcreteTypeBridge<int>::serialized_to_concrete(const Text& text, bool& error) const
{
    error = false;
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtoll reports overflow through errno but does not clear it on success, so a leftover
    // ERANGE would reject a good number.
    errno = 0;
    const long long number = std::strtoll(begin, &end, 10);
    // end equals begin when no digit was read, as with empty text. The wide type lets 2147483648
    // be read intact and then refused.
    if (end == begin || errno == ERANGE || number < INT_MIN || number > INT_MAX) {
        error = true;
        return 0;
    }
    return static_cast<int>(number);
}

Text ConcreteTypeBridge<unsigned int>::concrete_to_serialized(const unsigned int& value, bool& error) const
{
    error = false;
    return Text(std::to_string(value));
}

unsigned int ConcreteTypeBridge<unsigned int>::serialized_to_concrete(const Text& text, bool& error) const
{
    error = false;
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const unsigned long long number = std::strtoull(begin, &end, 10);
    if (end == begin || errno == ERANGE) {
        error = true;
        return 0;
    }
    // 4294967297 becomes 1, and "-1", read as 2^64 - 1, becomes 4294967295.
    return static_cast<unsigned int>(number & 0xFFFFFFFFull);
}

Text ConcreteTypeBridge<std::string>::concrete_to_serialized(const std::string& value, bool& error) const
{
    error = false;
    return Text(value);
}

std::string ConcreteTypeBridge<std::string>::serialized_to_concrete(const Text& text, bool& error) const
{
    error = false;
    return text.str();
}

} // namespace type_bridge
} // namespace base
} // namespace formatter
