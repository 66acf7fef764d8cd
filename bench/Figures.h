#pragma once
// How the benchmark drivers measure and print their figures.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <string>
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

/// The median of `values` (0 when there are none).
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

/// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them.
inline std::string load_average()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

/// One row of a markdown table on standard error: a figure's median beside its floor's median,
/// measured in the same run, their ratio and difference, and the aim.
inline void print_row(const char* figure, double value, double floor, const char* floor_what, const char* unit,
                      const char* aim)
{
    std::fprintf(stderr, "| %s | %.2f %s | %s %.2f %s | %.3fx, %+.2f %s | %s |\n", figure, value, unit, floor_what, floor,
                 unit, floor > 0 ? value / floor : 0.0, value - floor, unit, aim);
}

} // namespace bench
