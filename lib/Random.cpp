/*
 * Builds strings by drawing table indexes from one shared generator, whose state advances as
 * characters are drawn.
 */
#include "lib/Random.h"

namespace lib {

std::random_device Random::rand("/dev/urandom");
// Must stay below rand: statics in one file are initialised in order, and the seed is drawn from
// it.
std::mt19937 Random::gen(Random::rand());
const char Random::string_table[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
const unsigned int Random::string_table_length = 62;

std::string Random::string(unsigned int n)
{
    // Both bounds are inclusive, so 61 is the last index and the terminating zero is never picked.
    std::uniform_int_distribution<unsigned int> pick(0, string_table_length - 1);
    std::string result;
    result.resize(n);
    for (unsigned int i = 0; i < n; ++i)
        result[i] = string_table[pick(gen)];
    return result;
}

} // namespace lib
