#include "ServerAcceptor.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "ConfigReceiver.h"
#include "ConnectionClosed.h"
#include "browser/BrowserSession.h"
#include "browser/helper/Deadline.h"
#include "formatter/resolver/connection/TCPServer.h"
#include "lib/log/Log.h"
#include "lib/net/tcp/SocketOwner.h"
#include "protocol/MessageFactory.h"

namespace zeph {

using lib::log::Log;

ServerAcceptor::ServerAcceptor(std::shared_ptr<ConnectionQueue> queue,
                               std::shared_ptr<zeph::browser::BrowserSession> session)
    : session(std::move(session)), queue(std::move(queue))
{
}

std::chrono::milliseconds ServerAcceptor::wait_bound()
{
    if (const char* text = std::getenv("TAVRIN_CLIENT_WAIT_SECONDS")) {
        errno = 0;
        char* end = nullptr;
        const double seconds = std::strtod(text, &end);
        if (errno == 0 && end != text && *end == '\0' && seconds > 0 && seconds < 86400)
            return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    }
    return client_start_wait;
}

bool ServerAcceptor::notify()
{
    // The server pushed the connection just before this call, on this thread; take everything
    // queued so that nothing stays open unserved.
    std::shared_ptr<lib::net::tcp::Connection> connection;
    while (queue && queue->try_pop(connection)) {
        if (!owned_by_this_user(*connection)) {
            // Another user's process, or one whose owner cannot be told: it may not take the
            // program, which goes on waiting for its own client.
            connection->close();
            connection.reset();
            continue;
        }
        bool keep = false;
        {
            // Counted under the mutex, so that accept() cannot test the count and then miss the
            // wake-up.
            std::lock_guard<std::mutex> lock(mutex);
            keep = (seen++ == 0);
            if (keep) {
                first = connection;
                pending.fetch_add(1);
            }
        }
        if (keep) {
            arrived.notify_all();
        } else {
            // A further client would otherwise hold its descriptor until the process ends.
            Log::log(Log::INFO, "%s: TCP User Server closed a further connection; only the first client is served",
                     "notify");
            connection->close();
        }
        connection.reset();
    }
    return false;
}

void ServerAcceptor::server_ended()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        server_gone = true;
    }
    arrived.notify_all();
}

bool ServerAcceptor::owned_by_this_user(lib::net::tcp::Connection& connection)
{
    uid_t owner = 0;
    bool known = false;
    {
        std::lock_guard<std::recursive_mutex> lock(*connection.mutex);
        known = connection.socket && lib::net::tcp::SocketOwner::peer_uid(*connection.socket, owner);
    }
    if (!known) {
        Log::log(Log::ERROR, "%s: TCP User Server refused a connection whose owner is unknown; waiting for the client",
                 "notify");
        return false;
    }
    if (owner != ::geteuid()) {
        Log::log(Log::ERROR, "%s: TCP User Server refused a connection of user %u; waiting for the client", "notify",
                 static_cast<unsigned>(owner));
        return false;
    }
    return true;
}

bool ServerAcceptor::accept()
{
    Log::log(Log::INFO, "%s: TCP User Server start", "accept");
    const std::chrono::milliseconds bound = wait_bound();
    const auto deadline = std::chrono::steady_clock::now() + bound;

    std::shared_ptr<lib::net::tcp::Connection> connection;
    {
        std::unique_lock<std::mutex> lock(mutex);
        const bool came =
            arrived.wait_until(lock, deadline, [this] { return pending.load() > 0 || server_gone; });
        if (came && pending.load() == 0) {
            Log::log(Log::ERROR, "%s: The server is not listening; no client can connect", "accept");
            return false;
        }
        if (!came) {
            Log::log(Log::ERROR, "%s: No client connected within %lld ms", "accept",
                     static_cast<long long>(bound.count()));
            return false;
        }
        // Changed only under the mutex, and more than 0 here.
        pending.fetch_sub(1);
        connection = std::move(first);
    }
    if (!connection) {
        Log::log(Log::INFO, "%s: TCP User Server connection list is empty", "accept");
        return false;
    }
    Log::log(Log::INFO, "%s: TCP User Server connection accepted", "accept");

    auto adapter = std::make_shared<formatter::resolver::connection::TCPServer>(connection);
    adapter->set_notifier(connection_closed);
    session->connection = zeph::protocol::connection::ServerConnection(adapter);

    auto receiver = std::make_shared<zeph::ConfigReceiver>(session);
    formatter::resolver::commun::Response response = zeph::ConfigReceiver::exchange_response(adapter);
    response.notifier = receiver;
    {
        // Past the bound the client link is closed; the receive loop then finds it lost and returns.
        browser::helper::Deadline watch(deadline, [adapter, bound] {
            Log::log(Log::ERROR, "%s: No ClientStart from the client within %lld ms. Closing the connection.",
                     "accept", static_cast<long long>(bound.count()));
            adapter->close();
        });
        response.receive(formatter::resolver::commun::Response::notify_request |
                         formatter::resolver::commun::Response::accept_request |
                         formatter::resolver::commun::Response::accept_reply);
    }
    // Only ClientStart ends the loop through the receiver; a lost link or the bound ends it
    // without.
    started = response.end_loop;
    if (!started)
        Log::log(Log::ERROR, "%s: The client connection ended before ClientStart", "accept");
    return true;
}

} // namespace zeph
