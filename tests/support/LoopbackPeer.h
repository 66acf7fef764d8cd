#pragma once
// A child process that plays the other side of a real loopback link, and this side's end of it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <boost/asio/ip/tcp.hpp>

#include "formatter/resolver/connection/TCPServer.h"
#include "lib/net/IOServiceTask.h"
#include "lib/net/tcp/Connection.h"
#include "protocol/Connection.h"

namespace tavrin::test {

/// One end of a loopback link: a message adapter over a TCP connection whose network loop runs
/// on a thread of its own.
class LinkEnd {
public:
    explicit LinkEnd(int fd) : task(std::make_shared<lib::net::IOServiceTask>()) {
        boost::asio::ip::tcp::socket socket(task->get_io_service());
        socket.assign(boost::asio::ip::tcp::v4(), fd);
        adapter = std::make_shared<formatter::resolver::connection::TCPServer>(
            std::make_shared<lib::net::tcp::Connection>(task, std::move(socket)));
        loop = std::thread([this] { task->start(); });
    }
    ~LinkEnd() {
        // The adapter waits for its receive chain, so the network loop must still run here.
        adapter.reset();
        task->stop();
        loop.join();
    }
    /// The protocol connection over this end.
    zeph::protocol::Connection connection() const { return zeph::protocol::Connection(adapter); }

    std::shared_ptr<formatter::resolver::connection::TCPServer> adapter;

private:
    std::shared_ptr<lib::net::IOServiceTask> task;
    std::thread loop;
};

/// A forked process connected to this one over loopback.
class LoopbackPeer {
public:
    /// Forks a child that connects and runs `body(fd)`, its result being the child's exit code
    /// (`setup_failed` when it cannot connect). Returns this side's accepted descriptor, -1 when
    /// the link could not be made. The child runs nothing of the test after `body`.
    int start(const std::function<int(int fd)>& body, int setup_failed) {
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        if (listener < 0)
            return -1;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(listener, 1) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            close(listener);
            return -1;
        }
        pid = fork();
        if (pid < 0) {
            close(listener);
            return -1;
        }
        if (pid == 0) {
            close(listener);
            const int fd = socket(AF_INET, SOCK_STREAM, 0);
            if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
                _exit(setup_failed);
            _exit(body(fd));
        }
        pollfd ready{listener, POLLIN, 0};
        const int fd = poll(&ready, 1, 10000) == 1 ? accept(listener, nullptr, nullptr) : -1;
        close(listener);
        return fd;
    }

    /// The child's exit code, or -1 when it did not end within `limit` (it is then killed).
    int reap(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        pid = 0;
        return -1;
    }

    /// The child while it runs, 0 once reaped.
    pid_t pid = 0;
};

} // namespace tavrin::test
