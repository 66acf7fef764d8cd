#pragma once

#include <string>
#include <utility>
#include <vector>

namespace lib {
namespace types {

/// Byte buffer of one message body, convertible to and from a standard string.
template <class T>
class MyVectorBasic : public std::vector<T> {
public:
    using base_type = std::vector<T>;
    using base_type::base_type;

    /// Empty buffer.
    MyVectorBasic() = default;
    MyVectorBasic(const MyVectorBasic&) = default;
    MyVectorBasic(MyVectorBasic&&) noexcept = default;
    MyVectorBasic& operator=(const MyVectorBasic&) = default;
    MyVectorBasic& operator=(MyVectorBasic&&) noexcept = default;

    /// Buffer holding every byte of a string.
    explicit MyVectorBasic(const std::string& text) : base_type(text.begin(), text.end()) {}

    /// The bytes as a string of the same length, NUL bytes included.
    std::string to_string() const { return std::string(this->begin(), this->end()); }

    /// Replaces the content with every byte of the string.
    MyVectorBasic& operator=(const std::string& text)
    {
        this->reserve(text.size());
        this->clear();
        for (const char c : text)
            this->push_back(static_cast<T>(c));
        return *this;
    }
};

} // namespace types
} // namespace lib
