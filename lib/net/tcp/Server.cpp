/*
 * Accepts connections one at a time on an event loop: start() prepares the acceptor, arms the
 * first accept and lends its thread to the loop. On success handle_accept() queues the connection,
 * wakes the consumer and arms the next accept; an accept error or a finished task ends that chain.
 * `mutex` guards the acceptor, `pending` and `started`.
 */
#include "lib/net/tcp/Server.h"

#include "lib/log/Log.h"

#include <boost/asio/socket_base.hpp>
#include <boost/system/system_error.hpp>

#include <stdexcept>

namespace lib {
namespace net {
namespace tcp {

using lib::log::Log;

Server::Server(const boost::asio::ip::tcp::endpoint& endpoint, std::shared_ptr<ConnectionQueue> connections,
               const ServerOptions& options)
    : options(options),
      io_service_task(std::make_shared<IOServiceTask>()),
      connections(std::move(connections)),
      acceptor(io_service_task->get_io_service()),
      endpoint(endpoint)
{
}

Server::~Server() = default;

void Server::start()
{
    std::unique_lock<std::recursive_mutex> lock(mutex);
    if (started) {
        Log::log(Log::INFO, "%s: Server::start - start already called", "start");
        lock.unlock();
        io_service_task->start();
        Log::log(Log::INFO, "%s: TCP Server stopped second", "start");
        return;
    }
    if (notifier.expired())
        throw std::runtime_error("No notifier. Could not start server.");

    try {
        if (!acceptor.is_open())
            acceptor.open(endpoint.protocol());
        acceptor.set_option(boost::asio::socket_base::keep_alive(options.keep_alive));
        // Address reuse is judged at bind time, so this must come before bind().
        acceptor.set_option(boost::asio::socket_base::reuse_address(options.reuse_address));
        acceptor.bind(endpoint);
        acceptor.listen(options.backlog);
    } catch (const boost::system::system_error& e) {
        Log::log(Log::INFO, "%s: Cannot set up socket for accept - %s", "start", e.what());
        // A later start() begins again from a closed acceptor.
        boost::system::error_code ignored;
        acceptor.close(ignored);
        return;
    }

    // Armed ahead of the loop, which thus has work from the outset.
    add_async_operation();
    started = true;
    // The loop keeps this thread busy until it is stopped; with the lock still held, stop() on
    // another thread would block and could not end it.
    lock.unlock();

    io_service_task->start();
    Log::log(Log::INFO, "%s: TCP Server stopped", "start");
}

void Server::stop()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    Log::log(Log::INFO, "%s: TCP Server stop", "stop");
    boost::system::error_code ignored;
    // Closing aborts the pending accept; if the loop still runs its handler, that gets an error
    // and arms no further accept.
    acceptor.close(ignored);
    io_service_task->stop();
}

void Server::add_async_operation()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // Each accept needs a fresh connection, since the previous one has gone to the queue;
    // `pending` keeps the socket alive while the accept refers to it.
    pending = std::make_shared<Connection>(io_service_task);
    std::weak_ptr<int> token = alive;
    acceptor.async_accept(*pending->socket, [this, token](const boost::system::error_code& ec) {
        // The loop may outlive the server (accepted connections share it).
        if (token.expired())
            return;
        handle_accept(ec);
    });
}

void Server::handle_accept(const boost::system::error_code& ec)
{
    if (ec) {
        Log::log(Log::ERROR, "%s: Cannot accept connection - %s", "handle_accept", ec.message().c_str());
        return;
    }
    if (state.get() == lib::thread::FINISHED) {
        Log::log(Log::INFO, "%s: Server async handler stopped", "handle_accept");
        return;
    }
    Log::log(Log::INFO, "%s: CONNECTION Accepted", "handle_accept");
    std::shared_ptr<Connection> accepted;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        accepted = pending;
    }
    // Queued before the notification, so a consumer that wakes can find it, and outside the lock,
    // so neither step holds up other callers of the server.
    connections->push(accepted);
    if (std::shared_ptr<lib::Notifier> consumer = notifier.lock())
        consumer->notify();
    add_async_operation();
}

boost::asio::ip::tcp::endpoint Server::local_endpoint()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!acceptor.is_open())
        return endpoint;
    boost::system::error_code ec;
    const boost::asio::ip::tcp::endpoint bound = acceptor.local_endpoint(ec);
    return ec ? endpoint : bound;
}

bool Server::is_listening()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // `started` stays true after stop(); the closed acceptor is what makes this false.
    return started && acceptor.is_open();
}

} // namespace tcp
} // namespace net
} // namespace lib
