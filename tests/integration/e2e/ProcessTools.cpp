/*
 * Answers questions about running processes by reading the /proc filesystem afresh on each call,
 * so nothing is cached and a process may vanish between being listed and being inspected. Both
 * searches take the numeric entries of /proc, then parse each one's stat file for parent and
 * command name. One search matches a direct child by its executable path, the other climbs parent
 * links to find deeper descendants. A vanished process is skipped, not reported as an error.
 */
#include "ProcessTools.h"

#include <dirent.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace tavrin_e2e {
namespace {

// Parent and command name of a process from /proc/<pid>/stat; false when it is gone.
bool stat_of(pid_t pid, pid_t& parent, std::string& name)
{
    const std::string text = read_file("/proc/" + std::to_string(pid) + "/stat");
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    const size_t open = text.find('(');
    // Searching from the end keeps a name with its own parenthesis whole: "12 (a) b) S 7" gives
    // name "a) b" and parent 7.
    const size_t close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos)
        return false;
    name = text.substr(open + 1, close - open - 1);
    std::istringstream rest(text.substr(close + 1));
    std::string state;
    rest >> state >> parent;
    return static_cast<bool>(rest);
}

std::vector<pid_t> all_processes()
{
    std::vector<pid_t> pids;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc)) {
            char* end = nullptr;
            const long pid = std::strtol(entry->d_name, &end, 10);
            // An entry such as "self" stops the conversion at its first letter, so only wholly
            // numeric names pass.
            if (end && *end == '\0' && pid > 0)
                pids.push_back(static_cast<pid_t>(pid));
        }
        closedir(proc);
    }
    return pids;
}

} // namespace

pid_t child_running(pid_t parent, const std::string& executable)
{
    std::error_code error;
    const std::filesystem::path wanted = std::filesystem::canonical(executable, error);
    for (pid_t pid : all_processes()) {
        pid_t up = 0;
        std::string name;
        if (!stat_of(pid, up, name) || up != parent)
            continue;
        // The link is unreadable once the process has gone; `error` is reset by each call, so one
        // failure does not affect the next candidate.
        const std::filesystem::path exe =
            std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
        if (!error && exe == wanted)
            return pid;
    }
    return -1;
}

std::vector<pid_t> descendants_named(pid_t root, const std::string& name)
{
    std::vector<std::pair<pid_t, pid_t>> tree; // pid, parent
    std::vector<std::string> names;
    for (pid_t pid : all_processes()) {
        pid_t up = 0;
        std::string command;
        if (stat_of(pid, up, command)) {
            tree.emplace_back(pid, up);
            names.push_back(command);
        }
    }
    std::vector<pid_t> found;
    for (size_t i = 0; i < tree.size(); ++i) {
        if (names[i] != name)
            continue;
        // Up the chain of parents to `root` (bounded: a chain cannot be longer than the table).
        pid_t up = tree[i].second;
        // A parent missing from the table leaves `next` at 0, which ends the climb, as does
        // reaching process 1. With root 50 and links 70 to 60 to 50, process 70 starts at 60 and
        // matches after one step.
        for (size_t step = 0; step < tree.size() && up > 1 && up != root; ++step) {
            pid_t next = 0;
            for (const auto& [pid, parent] : tree)
                if (pid == up)
                    next = parent;
            up = next;
        }
        if (up == root)
            found.push_back(tree[i].first);
    }
    return found;
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace tavrin_e2e
