#pragma once
// JSON texts of a given number of values, for the bounds of the framework's JSON reader.

#include <cstddef>
#include <string>

namespace tavrin::test {

/// `count` numbers separated by commas ("1,1,1"), the elements of an array of `count` values.
inline std::string number_list(std::size_t count)
{
    std::string text;
    text.reserve(2 * count);
    for (std::size_t i = 0; i < count; ++i)
        text += i ? ",1" : "1";
    return text;
}

} // namespace tavrin::test
