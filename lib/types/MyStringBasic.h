#pragma once

#include <memory>
#include <string>
#include <utility>

namespace lib {
namespace types {

/// Character string of the message trees: a standard string whose assignment copies characters.
template <class CharT, class Traits = std::char_traits<CharT>, class Alloc = std::allocator<CharT>>
class MyStringBasic : public std::basic_string<CharT, Traits, Alloc> {
public:
    using base_type = std::basic_string<CharT, Traits, Alloc>;
    using base_type::base_type;

    /// Empty string.
    MyStringBasic() = default;
    /// Copy of another string.
    MyStringBasic(const MyStringBasic& other) : base_type(other) {}
    /// Takes over another string's characters.
    MyStringBasic(MyStringBasic&& other) noexcept : base_type(std::move(other)) {}
    /// Copy of a standard string.
    MyStringBasic(const base_type& other) : base_type(other) {}
    /// Takes over a standard string's characters.
    MyStringBasic(base_type&& other) noexcept : base_type(std::move(other)) {}

    /// Clears, then appends the other string's characters one by one.
    MyStringBasic& operator=(const MyStringBasic& other)
    {
        // Self-assignment must not clear the very characters it is about to copy.
        if (this == &other)
            return *this;
        this->clear();
        this->reserve(other.size());
        for (const CharT c : other)
            this->push_back(c);
        return *this;
    }

    /// Takes over another string's characters.
    MyStringBasic& operator=(MyStringBasic&& other) noexcept
    {
        base_type::operator=(std::move(other));
        return *this;
    }

    /// Assigns a standard string's characters.
    MyStringBasic& operator=(const base_type& other)
    {
        base_type::operator=(other);
        return *this;
    }

    /// Assigns a NUL-terminated text.
    MyStringBasic& operator=(const CharT* text)
    {
        base_type::operator=(text);
        return *this;
    }

    /// The characters as a plain standard string.
    const base_type& str() const { return *this; }
};

} // namespace types
} // namespace lib
