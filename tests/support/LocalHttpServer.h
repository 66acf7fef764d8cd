#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the URL request tests, one thread per connection:
//   /hello    200 "hello world", text/plain; charset=utf-8, header X-Test: yes
//   /missing  404 "<h1>missing</h1>", text/html
//   /big      200 with kBigSize bytes (several reads)
//   /stall    200 announcing kBigSize bytes, sends kStallSent of them, then waits for the client
//             to go away (at most 20 s)
//   /short    200 announcing kBigSize bytes, sends 5 of them and closes the connection
//   /huge     200 announcing an absurd size (900 TB), sends 4 bytes and closes the connection
//   /empty    200 text/plain without a body
//   /endless  200 chunked, 64 KiB chunks without end (stops at kEndlessCap, cut off, or when the
//             client goes away: abandoned_endless())
//   /trickle  200 announcing kBigSize bytes, sends one byte every 100 ms until the client goes
//             away (at most 20 s)
//   /echo...  200, the body is the request's header block (to see Referer, Cookie, ...); any query
// Every request line is recorded (requests(), wait_for_request()).
//   /set-cookie  200 with Set-Cookie: flavour=oat
//   /auth     401 with a Basic challenge (realm "site") unless the request carries user:password
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin::test {

class LocalHttpServer {
 public:
  static constexpr size_t kBigSize = 300000;
  static constexpr size_t kStallSent = 1000;
  static constexpr size_t kEndlessCap = 64 * 1024 * 1024;

  LocalHttpServer() {
    listener_ = bound_socket(port_);
    listen(listener_, 16);
    acceptor_ = std::thread([this] { accept_loop(); });
  }

  ~LocalHttpServer() {
    stopping_ = true;
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    acceptor_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::thread& worker : workers_) {
      worker.join();
    }
  }

  int port() const { return port_; }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  /// Every request line received so far.
  std::vector<std::string> requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

  /// Waits until a request line containing `part` has arrived; false after `limit`.
  bool wait_for_request(const std::string& part, std::chrono::seconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    return arrived_.wait_for(lock, limit, [&] {
      for (const std::string& line : lines_) {
        if (line.find(part) != std::string::npos) {
          return true;
        }
      }
      return false;
    });
  }

  /// The number of /stall clients that went away before the whole body was sent.
  int abandoned_stalls() const { return abandoned_; }

  /// The number of /endless clients that went away before kEndlessCap bytes were sent.
  int abandoned_endless() const { return abandoned_endless_; }

  /// A port on 127.0.0.1 that nothing listens on (bound, then released).
  static int unused_port() {
    int port = 0;
    close(bound_socket(port));
    return port;
  }

  /// 127.0.0.1:`port`.
  static sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
  }

  /// True when something accepts connections on 127.0.0.1:`port`.
  static bool accepts(int port) {
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(port);
    bool up = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(probe);
    return up;
  }

 private:
  /// A TCP socket bound to a free port of 127.0.0.1, which `port` receives.
  static int bound_socket(int& port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address = loopback(0);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
  }

  void accept_loop() {
    while (!stopping_) {
      int client = accept(listener_, nullptr, nullptr);
      if (client < 0) {
        continue;
      }
      std::lock_guard<std::mutex> lock(mutex_);
      workers_.emplace_back([this, client] { serve(client); });
    }
  }

  /// False when the peer is gone.
  static bool send_all(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
      ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) {
        return false;
      }
      sent += static_cast<size_t>(n);
    }
    return true;
  }

  static std::string answer(const std::string& status, const std::string& type,
                            const std::string& body, const std::string& extra = "") {
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra +
           "Connection: close\r\n\r\n" + body;
  }

  void serve(int fd) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 10000) <= 0) {
        close(fd);
        return;
      }
      ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
      if (n <= 0) {
        close(fd);
        return;
      }
      request.append(buffer, static_cast<size_t>(n));
    }
    std::string line = request.substr(0, request.find("\r\n"));
    std::string path = line.substr(line.find(' ') + 1);
    path = path.substr(0, path.find(' '));
    // A proxied request names the whole URL.
    size_t scheme = path.find("://");
    if (scheme != std::string::npos) {
      path = path.substr(path.find('/', scheme + 3));
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.push_back(line);
    }
    arrived_.notify_all();
    if (path == "/hello") {
      send_all(fd, answer("200 OK", "text/plain; charset=utf-8", "hello world", "X-Test: yes\r\n"));
    } else if (path == "/missing") {
      send_all(fd, answer("404 Not Found", "text/html", "<h1>missing</h1>"));
    } else if (path == "/big") {
      send_all(fd, answer("200 OK", "application/octet-stream", std::string(kBigSize, 'b')));
    } else if (path == "/short") {
      send_all(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                       std::to_string(kBigSize) + "\r\nConnection: close\r\n\r\nshort");
    } else if (path == "/huge") {
      send_all(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                   "Content-Length: 900000000000000\r\nConnection: close\r\n\r\nhuge");
    } else if (path == "/endless") {
      send_all(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nTransfer-Encoding: chunked\r\n"
                   "Connection: close\r\n\r\n");
      const std::string chunk = "10000\r\n" + std::string(0x10000, 'e') + "\r\n";
      for (size_t sent = 0; sent < kEndlessCap; sent += 0x10000) {
        if (!send_all(fd, chunk)) {
          ++abandoned_endless_;
          break;
        }
      }
    } else if (path == "/trickle") {
      send_all(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                       std::to_string(kBigSize) + "\r\n\r\n");
      // One byte per turn until the client closes its end (the wait sees its end of file).
      for (int turn = 0; turn < 200 && send_all(fd, "t"); ++turn) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) > 0 && recv(fd, buffer, sizeof(buffer), 0) <= 0) {
          break;
        }
      }
    } else if (path == "/empty") {
      send_all(fd, answer("200 OK", "text/plain", ""));
    } else if (path.compare(0, 5, "/echo") == 0) {
      send_all(fd, answer("200 OK", "text/plain", request));
    } else if (path == "/auth") {
      // base64("user:password")
      if (request.find("Authorization: Basic dXNlcjpwYXNzd29yZA==\r\n") != std::string::npos) {
        send_all(fd, answer("200 OK", "text/plain", "welcome"));
      } else {
        send_all(fd, answer("401 Unauthorized", "text/plain", "who are you",
                            "WWW-Authenticate: Basic realm=\"site\"\r\n"));
      }
    } else if (path == "/set-cookie") {
      send_all(fd, answer("200 OK", "text/plain", "set", "Set-Cookie: flavour=oat; Path=/\r\n"));
    } else if (path == "/stall") {
      std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                         std::to_string(kBigSize) + "\r\n\r\n";
      send_all(fd, head + std::string(kStallSent, 's'));
      // Wait for the client to close its end.
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 20000) > 0 && recv(fd, buffer, sizeof(buffer), 0) <= 0) {
        ++abandoned_;
      }
    } else {
      send_all(fd, answer("500 Internal Server Error", "text/plain", "unknown path"));
    }
    shutdown(fd, SHUT_WR);
    close(fd);
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> abandoned_{0};
  std::atomic<int> abandoned_endless_{0};
  std::thread acceptor_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> lines_;
  std::vector<std::thread> workers_;
};

}  // namespace tavrin::test
