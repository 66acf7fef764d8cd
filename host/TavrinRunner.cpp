/*
 * Wires the session, browser, loopback server and acceptor together, then drives the engine from
 * start to shutdown on the calling thread. init_server() builds the server without starting it.
 * start() blocks in the message loop, and stop() ends that loop only indirectly, by asking the
 * windows to close. Browser and acceptor share one session, so start() closes the same connection
 * object that the acceptor fills.
 */
#include "TavrinRunner.h"

#include <boost/asio/ip/address_v4.hpp>

#include "browser/BrowserRunner.h"
#include "lib/log/Log.h"

namespace zeph {

using lib::log::Log;

TavrinRunner::TavrinRunner()
    : session(std::make_shared<zeph::browser::BrowserSession>()),
      browser(std::make_shared<zeph::browser::Browser>(session))
{
    state = lib::thread::CREATED;
}

// The members go in reverse order of their declaration: acceptor, server, queue, browser, session.
TavrinRunner::~TavrinRunner() = default;

void TavrinRunner::init_server(unsigned port)
{
    queue = std::make_shared<ServerAcceptor::ConnectionQueue>();
    acceptor = std::make_shared<ServerAcceptor>(queue, session);
    // Assigned before the server exists, so no connection can arrive while the acceptor still
    // lacks its notifier.
    acceptor->connection_closed = std::make_shared<ConnectionClosed>(browser);
    Log::log(Log::INFO, "%s: Using address 127.0.0.1:%i", "init_server", static_cast<int>(port));
    // The address is fixed: the client library's address argument is not used.
    const boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::address_v4::loopback(),
                                                  static_cast<unsigned short>(port & 0xFFFFu));
    lib::net::tcp::ServerOptions options;
    options.backlog = 12;
    options.keep_alive = false;
    options.reuse_address = true;
    server = std::make_shared<Server>(endpoint, queue, options);
    server->notifier = acceptor;
}

void TavrinRunner::start()
{
    std::shared_ptr<zeph::browser::BrowserRunner> runner = browser->get_runner();
    if (!runner->initialize(session->config.main_args)) {
        Log::log(Log::ERROR, "%s: CefInitialize failed. Ending the program.", "start");
        // Returns without destroy(), because CefShutdown must only follow a successful
        // CefInitialize.
        run_result = exit_cef_initialize_failed;
        return;
    }
    Log::log(Log::INFO, "%s: Starting CEF", "start");
    runner->run();
    Log::log(Log::INFO, "%s: CefRunMessageLoop returned", "start");
    session->connection.close();
    Log::log(Log::INFO, "%s: CefRunMessageLoop connection disconnected", "start");
    if (browser->main_browser_failed())
        run_result = exit_no_main_browser;
    // References to engine objects must be gone before destroy() calls CefShutdown, so this order
    // is fixed.
    browser->release_client();
    runner->destroy();
}

void TavrinRunner::stop()
{
    browser->close_all_browsers(false);
}

} // namespace zeph
