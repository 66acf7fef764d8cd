#pragma once

#include <memory>

#include "ConnectionClosed.h"
#include "Server.h"
#include "ServerAcceptor.h"
#include "browser/Browser.h"
#include "browser/BrowserSession.h"
#include "lib/thread/Task.h"

namespace zeph {

/// Drives both roles of the program: owns the session, the browser, and in the browser-host
/// role the loopback server and the acceptor of the client's connection.
class TavrinRunner : public lib::thread::Task {
public:
    /// Exit code of start() when the engine could not be initialised.
    static constexpr int exit_cef_initialize_failed = 4;
    /// Exit code of start() when the main browser could not be created.
    static constexpr int exit_no_main_browser = 5;

    /// State CREATED; a session with its defaults and a browser over it.
    TavrinRunner();
    /// Releases the members in the reverse order.
    ~TavrinRunner() override;

    /// Builds the queue, the acceptor with its connection-closed notifier and the server for
    /// 127.0.0.1 and the low 16 bits of `port`. Must precede server->start().
    void init_server(unsigned port);

    /// Main thread, blocks: starts the engine, runs the message loop until the last window has
    /// closed, closes the session connection and shuts the engine down. A failed start of the
    /// engine or of the main browser is logged and left in result().
    void start() override;
    /// Asks all browser windows to close; any thread, returns at once.
    void stop() override;

    /// 0 after a normal run of start(); otherwise one of the exit codes above.
    int result() const { return run_result; }

    std::shared_ptr<zeph::browser::BrowserSession> session;
    std::shared_ptr<zeph::browser::Browser> browser;
    std::shared_ptr<ServerAcceptor::ConnectionQueue> queue;
    std::shared_ptr<Server> server;
    std::shared_ptr<ServerAcceptor> acceptor;

private:
    int run_result = 0;
};

} // namespace zeph
