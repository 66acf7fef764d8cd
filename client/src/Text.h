#pragma once

#include <cstring>
#include <string>

namespace tavrin {
namespace capi {

/// The NUL-terminated text of a fixed-size C array; stops at the array's end when the caller
/// left no NUL in it, so a missing terminator never reads past the structure.
template <std::size_t N>
std::string array_text(const char (&array)[N])
{
    return std::string(array, strnlen(array, N));
}

} // namespace capi
} // namespace tavrin
