#pragma once

#include <random>
#include <string>

namespace lib {

/// Random identifiers from one generator seeded once from "/dev/urandom".
class Random {
public:
    /// n characters drawn from 0-9, A-Z and a-z. Not to be called from two threads at once.
    static std::string string(unsigned int n);

    static std::random_device rand;
    static std::mt19937 gen;
    static const char string_table[];
    static const unsigned int string_table_length;

    Random() = delete;
};

} // namespace lib
