#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "lib/Notifier.h"
#include "lib/net/tcp/Connection.h"
#include "lib/structure/Queue.h"

namespace zeph {
namespace browser {
struct BrowserSession;
} // namespace browser

class ConnectionClosed;

/// Takes the client's connection from the server and runs the configuration exchange on it.
/// Only connections whose socket belongs to the program's own user count: any other is closed
/// with an error line, and the program goes on waiting. The first one that counts is served;
/// every later one is closed as soon as it is accepted.
class ServerAcceptor : public lib::Notifier {
public:
    /// The server's connection queue.
    using ConnectionQueue = lib::structure::Queue<std::shared_ptr<lib::net::tcp::Connection>>;

    /// How long the program waits, from the start of accept(), for the client to connect and
    /// send ClientStart. The environment variable TAVRIN_CLIENT_WAIT_SECONDS (a positive
    /// decimal) replaces it.
    static constexpr std::chrono::seconds client_start_wait{60};

    /// `queue` is the server's connection queue, `session` the process's session.
    ServerAcceptor(std::shared_ptr<ConnectionQueue> queue, std::shared_ptr<zeph::browser::BrowserSession> session);
    ~ServerAcceptor() override = default;

    /// Called by the server on its network thread after it has queued an accepted connection:
    /// takes the connection out of the queue, closes one of another user at once, keeps the first
    /// of the program's user for accept() and closes every later one at once. Returns false.
    bool notify() override;

    /// Waits for the first connection, makes it the session's connection and runs the
    /// configuration exchange until ClientStart arrives, the link is lost or the wait bound has
    /// passed (then the link is closed). True when a connection was taken, false when none came
    /// in time. Raises "Bad transaction received" for a request other than Config or ClientStart.
    bool accept();

    /// Told that the server's thread has ended: no client can connect any more, so an accept()
    /// still waiting for the first connection returns false at once. Any thread.
    void server_ended();

    /// True once the exchange has ended with the client's ClientStart.
    bool client_started() const { return started.load(); }

    /// The wait bound in effect (client_start_wait or its environment override).
    static std::chrono::milliseconds wait_bound();

    /// Told when the client connection is lost; set before the server starts.
    std::shared_ptr<ConnectionClosed> connection_closed;

private:
    // Network thread: whether the connecting socket belongs to the program's effective user;
    // logs the refusal when not.
    static bool owned_by_this_user(lib::net::tcp::Connection& connection);

    // Accepted connections that accept() has not yet taken (0 or 1: later ones are closed).
    std::atomic<std::uint32_t> pending{0};
    std::shared_ptr<zeph::browser::BrowserSession> session;
    std::shared_ptr<ConnectionQueue> queue;

    // Guards `first` and `seen`; `arrived` wakes accept() when the first connection is there.
    std::mutex mutex;
    std::condition_variable arrived;
    std::shared_ptr<lib::net::tcp::Connection> first;
    // Set by server_ended(): nothing more will arrive.
    bool server_gone = false;
    // Network thread: connections accepted so far.
    std::uint64_t seen = 0;
    std::atomic<bool> started{false};
};

} // namespace zeph
