#pragma once
/// A throw-away home directory for the store, and children that run a step as another user.

#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "shared_storage/io/IOFile.h"

namespace tavrin::test {

/// Every wait on a child ends after this many seconds.
constexpr int kChildSeconds = 60;

/// A new empty directory that the store uses as the user's home while the object lives.
class TempHome {
public:
    TempHome() {
        char pattern[] = "/tmp/tavrin-storage-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made != nullptr) home_ = made;
        zeph::shared_storage::io::IOFile::set_home_for_tests(home_.string());
    }
    ~TempHome() {
        zeph::shared_storage::io::IOFile::set_home_for_tests("");
        std::error_code error;
        // Directories a test left without permissions must not keep their content.
        for (auto it = std::filesystem::recursive_directory_iterator(
                 home_, std::filesystem::directory_options::skip_permission_denied, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add | std::filesystem::perm_options::nofollow,
                                         error);
        }
        std::filesystem::remove_all(home_, error);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& home() const { return home_; }
    /// The directory that holds the namespaces.
    std::filesystem::path storage() const {
        return home_ / "Library" / "Application Support" / "Corvantis" / "shared_storage";
    }

private:
    std::filesystem::path home_;
};

/// Runs `step` in a child process, first as user `uid` when it is not -1 (needs root), and
/// returns the text the step returned; "child failed: ..." when the child did not answer.
inline std::string run_in_child(const std::function<std::string()>& step, uid_t uid = static_cast<uid_t>(-1)) {
    int fds[2];
    if (pipe(fds) != 0) return "child failed: no pipe";
    const pid_t pid = fork();
    if (pid < 0) return "child failed: no fork";
    if (pid == 0) {
        close(fds[0]);
        std::string answer;
        if (uid != static_cast<uid_t>(-1) && (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0)) {
            answer = "child failed: cannot change user";
        } else {
            try {
                answer = step();
            } catch (const std::exception& error) {
                answer = std::string("child threw: ") + error.what();
            }
        }
        const char* p = answer.data();
        std::size_t left = answer.size();
        while (left > 0) {
            const ssize_t n = ::write(fds[1], p, left);
            if (n <= 0) break;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    std::string answer;
    char buffer[4096];
    pollfd wait_for{fds[0], POLLIN, 0};
    bool ended = false;
    while (poll(&wait_for, 1, kChildSeconds * 1000) > 0) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            ended = true;
            break;
        }
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (!ended) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return ended ? answer : "child failed: no answer in time";
}

/// The user id of "nobody", or -1 when the user database has none.
inline uid_t nobody_uid() {
    const struct passwd* entry = getpwnam("nobody");
    return entry ? entry->pw_uid : static_cast<uid_t>(-1);
}

} // namespace tavrin::test
