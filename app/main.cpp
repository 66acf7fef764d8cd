// The browser-host entry of the program `tavrin`, started by the client library with
// (path, address, port, ""): listens on 127.0.0.1 for that one client, takes its configuration,
// then runs the engine with the main window until the last window has closed.

#include <sys/prctl.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <thread>

#include "TavrinRunner.h"
#include "appkit/NSApplication.h"
#include "include/wrapper/cef_library_loader.h"
#include "lib/log/Log.h"

namespace {

using lib::log::Log;

// Exit codes of the browser-host role besides 0 and the loader's 1.
constexpr int exit_bad_arguments = 2;
constexpr int exit_no_client = 3;
// The loopback port could not be bound (another program listens on it) or listened on.
constexpr int exit_cannot_listen = 6;

// The timer slack of the program's threads (and of the engine's processes, which inherit it).
constexpr unsigned long timer_slack_ns = 1;

// The decimal port argument; false for anything else (signs, blanks, trailing text, overflow).
bool parse_port(const char* text, unsigned& port)
{
    if (!text || *text < '0' || *text > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (errno != 0 || *end != '\0' || value > 0xFFFFFFFFul)
        return false;
    port = static_cast<unsigned>(value);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Before any thread starts, so that every thread inherits it: the receive loops' 15 ms pauses
    // (one in each remote call's reply wait) end when due instead of up to the default 50 us
    // later. 1 ns is the smallest slack the kernel takes.
    prctl(PR_SET_TIMERSLACK, timer_slack_ns, 0, 0, 0);

    CefScopedLibraryLoader loader;
    if (!loader.LoadInMainProcess())
        return 1;

    auto runner = std::make_shared<zeph::TavrinRunner>();
    runner->session->config.main_args = CefMainArgs(argc, argv);

    unsigned port = 0;
    if (argc < 3 || !parse_port(argv[2], port)) {
        Log::log(Log::ERROR, "%s: Usage: %s <address> <port>; the port must be a decimal number", "main",
                 argc > 0 ? argv[0] : "tavrin");
        return exit_bad_arguments;
    }
    runner->init_server(port);

    std::shared_ptr<zeph::Server> server = runner->server;
    std::shared_ptr<zeph::ServerAcceptor> acceptor = runner->acceptor;
    std::thread server_thread([server, acceptor] {
        try {
            server->start();
        } catch (const std::exception& e) {
            Log::log(Log::ERROR, "%s: Server ended: %s", "main", e.what());
        }
        // Nothing can connect any more: a wait for the first client ends now, not at its bound.
        acceptor->server_ended();
    });
    // Ends the server and waits for its thread whichever way the entry leaves. The session's link
    // goes first, while the network loop still runs its last receive handler.
    struct ServerStop {
        std::shared_ptr<zeph::browser::BrowserSession> session;
        std::shared_ptr<zeph::Server> server;
        std::thread& thread;
        ~ServerStop()
        {
            session->connection.close();
            session->connection = zeph::protocol::connection::ServerConnection();
            server->stop();
            thread.join();
        }
    } server_stop{runner->session, server, server_thread};

    // The host's connection and configuration exchange touch no GTK: they run on a thread of their
    // own while GTK initialises here, instead of waiting for it.
    bool configured = false;
    std::thread exchange([&runner, &configured] {
        try {
            configured = runner->acceptor->accept() && runner->acceptor->client_started();
        } catch (const std::exception& e) {
            Log::log(Log::ERROR, "%s: Configuration exchange failed: %s", "main", e.what());
        }
    });
    // The engine drives the application object's main loop on this thread.
    NSApplication::sharedApplication();
    exchange.join();
    if (!configured && server->listen_failed()) {
        Log::log(Log::ERROR,
                 "%s: Cannot listen on 127.0.0.1:%u (is another program using the port?). Ending the program.", "main",
                 server->port);
        return exit_cannot_listen;
    }
    if (!configured) {
        // No host application will drive a window opened now.
        Log::log(Log::ERROR, "%s: No configured client. Ending the program.", "main");
        return exit_no_client;
    }

    runner->start();
    return runner->result();
}
