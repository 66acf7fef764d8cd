#pragma once
// How the benchmark drivers measure and print their figures.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace bench {

/// `d` in milliseconds.
inline double ms(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

/// One line on standard error: `what` in a column of `width`, then the count, minimum, median,
/// 99th percentile and maximum of `values` (milliseconds).
inline void print(const char* what, std::vector<double> values, int width = 44)
{
    if (values.empty()) {
        std::fprintf(stderr, "%-*s no values\n", width, what);
        return;
    }
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) { return values[static_cast<std::size_t>(q * (values.size() - 1) + 0.5)]; };
    std::fprintf(stderr, "%-*s n=%zu  min %.3f ms  median %.3f ms  p99 %.3f ms  max %.3f ms\n", width, what,
                 values.size(), values.front(), at(0.5), at(0.99), values.back());
}

} // namespace bench
