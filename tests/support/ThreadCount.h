#pragma once
// The number of threads of a process, as /proc lists them.

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace tavrin::test {

/// The threads that process `pid` (this process by default) has now; 0 when it is gone.
inline int thread_count(pid_t pid = ::getpid()) {
    int count = 0;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++count;
    return count;
}

} // namespace tavrin::test
