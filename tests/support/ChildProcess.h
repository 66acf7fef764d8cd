#pragma once
// Steps run in a child process, as the same user or as another one (which needs root), with a
// bounded wait: a step that hangs fails its test instead of hanging it.

#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <string>

namespace tavrin::test {

/// Every wait on a child ends after this many seconds.
constexpr int kChildSeconds = 60;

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
