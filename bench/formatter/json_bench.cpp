// The memory that the framework's JSON reader costs per body: for each body, a child process
// builds the text, resets its peak resident size, reads the text and prints how far the peak rose
// above what it held before. Nothing is judged.
#include "formatter/resolver/formatter/JSON.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when missing.
long status_kb(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::stol(line.substr(prefix.size()));
    return -1;
}

std::string numbers(std::size_t count)
{
    std::string text = "[";
    for (std::size_t i = 0; i < count; ++i)
        text += i ? ",1" : "1";
    return text + "]";
}

struct Body {
    const char* what;
    std::function<std::string()> make;
};

void measure(const Body& body)
{
    std::fflush(stderr);
    const pid_t child = fork();
    if (child != 0) {
        int status = 0;
        waitpid(child, &status, 0);
        return;
    }
    const formatter::base::Bytes bytes(body.make());
    // Writing 5 resets the peak resident size to the present one.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = status_kb("VmRSS");
    const char* outcome = "read";
    try {
        formatter::resolver::formatter::JSON().unserialize(bytes);
    } catch (const std::exception&) {
        outcome = "refused";
    }
    const long peak = status_kb("VmHWM");
    std::fprintf(stderr, "%-44s body %8.2f MiB  peak +%8.1f MB  %s\n", body.what,
                 static_cast<double>(bytes.size()) / (1 << 20), static_cast<double>(peak - before) / 1000.0,
                 outcome);
    std::fflush(stderr);
    _exit(0);
}

} // namespace

int main()
{
    const std::size_t bound = formatter::resolver::formatter::JSON::max_values;
    const std::vector<Body> bodies = {
        {"array at the value bound", [bound] { return numbers(bound - 1); }},
        {"array one past the value bound", [bound] { return numbers(bound); }},
        {"array of 1 MiB", [] { return numbers(std::size_t(1) << 19); }},
        {"array of 20 MiB", [] { return numbers(std::size_t(10) << 20); }},
        {"one text of 20 MiB", [] { return "[\"" + std::string(std::size_t(20) << 20, 'x') + "\"]"; }},
    };
    for (const Body& body : bodies)
        measure(body);
    return 0;
}
