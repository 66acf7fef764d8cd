/*
 * Runs the program as a child process with its output in a temporary log, and talks to it over a
 * loopback TCP socket. The process side forks, later reaps the child once and keeps its status,
 * while log checks reread the file each time. The socket side frames each message with a 16-byte
 * header and reads replies against a deadline. Waits are bounded and report expiry through their
 * return value, leaving the test to decide what a timeout means.
 */
#include "ProgramFixture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "LocalHttpServer.h"
#include "PollUntil.h"

extern char** environ;

namespace tavrin_test {

using tavrin::test::poll_until;

namespace {

// A JSON string literal of `text`.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        // Only quotes and backslashes are escaped, so callers pass text without control
        // characters.
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

unsigned free_port()
{
    return static_cast<unsigned>(tavrin::test::LocalHttpServer::unused_port());
}

Program::Program(const std::string& address, const std::string& port,
                 const std::map<std::string, std::string>& environment, const std::string& executable)
{
    char pattern[] = "/tmp/tavrin-program-log.XXXXXX";
    const int log_fd = mkstemp(pattern);
    log_path = pattern;

    std::vector<std::string> env_texts;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        // Inherited variables that the caller overrides are left out here and added below, so each
        // overridden name occurs once with the caller's value.
        if (!environment.count(name))
            env_texts.push_back(text);
    }
    for (const auto& [name, value] : environment)
        env_texts.push_back(name + "=" + value);
    // These pointers refer into the strings of `env_texts`, so they are gathered only after that
    // vector is complete; adding to it later could move the strings.
    std::vector<char*> envp;
    for (auto& text : env_texts)
        envp.push_back(text.data());
    envp.push_back(nullptr);

    std::string program = executable;
    std::string address_arg = address, port_arg = port, empty;
    char* argv[] = {program.data(), address_arg.data(), port_arg.data(), empty.data(), nullptr};
    // The argument and environment arrays are built before the fork, leaving the child only system
    // calls before execve. A failed chdir appears as exit status 126 and a failed execve as 127.
    child = fork();
    if (child == 0) {
        dup2(log_fd, STDOUT_FILENO);
        dup2(log_fd, STDERR_FILENO);
        if (chdir(TAVRIN_RUN_DIR) != 0)
            _exit(126);
        execve(program.c_str(), argv, envp.data());
        _exit(127);
    }
    ::close(log_fd);
}

Program::~Program()
{
    // A child already reaped by wait_exit must not be signalled, because its process id may since
    // belong to another process.
    if (child > 0 && !ended) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    // Every run of the sanitized program is also checked for what the sanitizers found.
    const std::string text = log();
    if (text.find("ERROR: AddressSanitizer") != std::string::npos || text.find("runtime error:") != std::string::npos)
        ADD_FAILURE() << "the program reported a sanitizer fault:\n" << text;
    if (!log_path.empty())
        unlink(log_path.c_str());
}

std::optional<int> Program::wait_exit(std::chrono::seconds limit)
{
    if (!ended) {
        poll_until(
            [&] {
                int raw = 0;
                // WNOHANG lets the poll check without blocking. A successful call also reaps the
                // child, so `ended` must be set here to keep later calls from waiting again.
                if (waitpid(child, &raw, WNOHANG) != child)
                    return false;
                ended = true;
                by_signal = WIFSIGNALED(raw);
                // A signal death is folded into the status as in a shell: signal 11 gives 139.
                // `by_signal` tells it apart from an ordinary exit with 139.
                status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
                return true;
            },
            limit);
    }
    if (!ended)
        return std::nullopt;
    return status;
}

std::string Program::log() const
{
    std::ifstream in(log_path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Program::wait_log(const std::string& text, std::chrono::seconds limit) const
{
    return poll_until([&] { return log().find(text) != std::string::npos; }, limit);
}

int Program::descriptor_count() const
{
    const std::string path = "/proc/" + std::to_string(child) + "/fd";
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return -1;
    int count = 0;
    // Skips "." and "..". The descriptor opened for this listing belongs to the test process, so
    // it does not add to the count.
    while (dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.')
            ++count;
    closedir(dir);
    return count;
}

Peer::Peer(unsigned port, std::chrono::seconds limit)
{
    poll_until(
        [&] {
            // Each attempt uses a new socket, since one whose connect failed cannot be reliably
            // reused. If the limit passes, `fd` stays -1 and connected() is false.
            const int candidate = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (connect(candidate, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                fd = candidate;
                return true;
            }
            ::close(candidate);
            return false;
        },
        limit);
}

Peer::~Peer()
{
    close();
}

void Peer::close()
{
    if (fd >= 0)
        ::close(fd);
    // Resetting the descriptor makes a second close harmless, such as the destructor's after an
    // explicit call.
    fd = -1;
}

bool Peer::send_body(const std::string& body)
{
    if (fd < 0)
        return false;
    unsigned char header[16] = {};
    uint64_t size = body.size();
    // The body length fills the first eight bytes, lowest byte first, and the other eight stay
    // zero. A body of 300 bytes starts with 44, 1 and then zeros.
    for (int i = 0; i < 8; ++i)
        header[i] = static_cast<unsigned char>(size >> (8 * i));
    std::string frame(reinterpret_cast<char*>(header), sizeof header);
    frame += body;
    size_t sent = 0;
    while (sent < frame.size()) {
        // One call may take only part of the frame, so the loop continues from `sent`.
        // MSG_NOSIGNAL turns a closed link into a false return instead of a SIGPIPE that would end
        // the test process.
        const ssize_t n = ::send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool Peer::send(const std::string& id, const std::string& data)
{
    // `data` is inserted unquoted, so it must already be valid JSON; only the id is escaped.
    return send_body("{\"id\":" + quoted(id) + ",\"data\":" + data + "}\n");
}

bool Peer::send_config(const std::string& url, int width, int height, const std::string& cache_path)
{
    // Both sizes travel as JSON strings, so 640 is sent as "640".
    return send(id_config, "{\"url\":" + quoted(url) + ",\"cache_path\":" + quoted(cache_path) + ",\"width\":\"" +
                               std::to_string(width) + "\",\"heigth\":\"" + std::to_string(height) + "\"}");
}

bool Peer::send_client_start()
{
    return send(id_start, "{\"0\":\"client_start\"}");
}

bool Peer::read_exact(char* out, size_t length, std::chrono::steady_clock::time_point deadline, bool& timed_out)
{
    size_t got = 0;
    while (got < length) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timed_out = true;
            return false;
        }
        pollfd wait{fd, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the deadline check, which alone decides
        // when to give up.
        if (poll(&wait, 1, static_cast<int>(left.count())) <= 0)
            continue;
        const ssize_t n = ::recv(fd, out + got, length - got, 0);
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

std::optional<std::string> Peer::read(std::chrono::seconds limit)
{
    if (fd < 0)
        return std::nullopt;
    // Header and body share this one deadline, so a slow header leaves less time for the body.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool timed_out = false;
    unsigned char header[16];
    if (!read_exact(reinterpret_cast<char*>(header), sizeof header, deadline, timed_out))
        return std::nullopt;
    uint64_t size = 0;
    // Rebuilds the length from the highest byte down, the reverse of the order used when sending.
    for (int i = 7; i >= 0; --i)
        size = (size << 8) | header[i];
    // Bounds the allocation below: 16777216 bytes are accepted, one more is refused. A refused
    // body stays unread in the stream, so the next read would take its bytes for a header.
    if (size > (1u << 24))
        return std::nullopt;
    std::string body(size, '\0');
    if (!read_exact(body.data(), body.size(), deadline, timed_out))
        return std::nullopt;
    return body;
}

bool Peer::wait_closed(std::chrono::seconds limit)
{
    if (fd < 0)
        return true;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd wait{fd, POLLIN, 0};
        if (poll(&wait, 1, static_cast<int>(left.count())) <= 0)
            continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // An orderly end and a receive error such as a reset both count as closed; received data
        // is dropped and the wait continues.
        if (n <= 0)
            return true;
    }
}

} // namespace tavrin_test
