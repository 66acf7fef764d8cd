#pragma once
/// Finding the program's processes and waiting for conditions.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "PollUntil.h"

namespace tavrin_e2e {

/// Every wait of these tests ends after this long (the machine may be loaded).
constexpr std::chrono::seconds kWait{120};

/// The direct child of `parent` whose executable is `executable`; -1 when there is none.
pid_t child_running(pid_t parent, const std::string& executable);
/// Every descendant of `root` whose command name is `name`.
std::vector<pid_t> descendants_named(pid_t root, const std::string& name);
/// Waits until `ready` holds, checking every 20 ms; false after `limit`.
inline bool poll_until(const std::function<bool()>& ready, std::chrono::seconds limit = kWait)
{
    return tavrin::test::poll_until(ready, limit);
}
/// The whole content of a file; empty when it cannot be read.
std::string read_file(const std::string& path);

} // namespace tavrin_e2e
