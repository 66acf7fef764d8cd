#include "browser/Browser.h"

#include "browser/BrowserFactory.h"
#include "browser/BrowserRunner.h"
#include "browser/v8/PoolReleaser.h"
#include "browser/zcef/App.h"
#include "browser/zcef/BrowserProcessHandler.h"
#include "browser/zcef/Client.h"
#include "browser/zcef/LifeSpanHandler.h"
#include "lib/log/Log.h"

namespace zeph {
namespace browser {

using lib::log::Log;

namespace {

// The Client made by OnContextInitialized, or empty before it. Set once on the UI thread and
// never replaced, so other threads may read it through the handler's reference.
CefRefPtr<zcef::Client> client_of(const CefRefPtr<zcef::App>& app)
{
    if (!app)
        return nullptr;
    CefRefPtr<zcef::BrowserProcessHandler> handler = app->get_browser_process_handler();
    return handler ? handler->get_client() : nullptr;
}

} // namespace

Browser::Browser(std::shared_ptr<BrowserSession> session) : app(new zcef::App(session)), session(session) {}

Browser::Browser(const Browser& other) : app(other.app), runner(other.runner), session(other.session) {}

Browser::Browser(Browser&& other) : app(other.app), runner(other.runner), session(other.session) {}

Browser::~Browser() = default;

std::shared_ptr<BrowserRunner> Browser::get_runner()
{
    if (!runner) {
        runner_browser = std::make_shared<Browser>(*this);
        runner = std::make_shared<BrowserRunner>(runner_browser);
    }
    return runner;
}

CefRefPtr<zcef::App> Browser::get_app()
{
    return app;
}

void Browser::close_all_browsers(bool force)
{
    CefRefPtr<zcef::BrowserProcessHandler> process_handler = app ? app->get_browser_process_handler() : nullptr;
    CefRefPtr<zcef::Client> client = process_handler ? process_handler->keep_close_until_client(force) : nullptr;
    if (!client) {
        Log::log(Log::ERROR, "%s: Cannot close browser. BrowserProcessHandler not initialized", "close_all_browsers");
        // Kept by the handler: the browsers close as soon as the engine has made them.
        if (process_handler)
            Log::log(Log::INFO, "%s: The close is kept until the main browser exists", "close_all_browsers");
        return;
    }
    CefRefPtr<zcef::LifeSpanHandler> handler = client->get_life_span_handler();
    // Once the last browser is closing there is nothing left to ask.
    if (handler && !handler->is_closing())
        handler->close_all_browsers(force);
}

CefRefPtr<zcef::LifeSpanHandler> Browser::get_life_span_handler()
{
    CefRefPtr<zcef::Client> client = client_of(app);
    if (!client) {
        Log::log(Log::ERROR, "%s: Cannot close browser. BrowserProcessHandler not initialized",
                 "get_life_span_handler");
        return nullptr;
    }
    return client->get_life_span_handler();
}

bool Browser::is_closing()
{
    CefRefPtr<zcef::LifeSpanHandler> handler = get_life_span_handler();
    return !handler || handler->is_closing();
}

void Browser::release_client()
{
    if (CefRefPtr<zcef::BrowserProcessHandler> handler = app ? app->get_browser_process_handler() : nullptr)
        handler->release_client();
    BrowserFactory::release();
    // Page routes still running on their pools use the engine's objects: the engine shuts down
    // only once their pools are released.
    if (!v8::PoolReleaser::instance().wait_idle(route_drain_wait))
        Log::log(Log::ERROR, "%s: Page routes still run after %lld ms; shutting the engine down all the same",
                 "release_client", static_cast<long long>(route_drain_wait.count()));
}

bool Browser::main_browser_failed()
{
    CefRefPtr<zcef::BrowserProcessHandler> handler = app ? app->get_browser_process_handler() : nullptr;
    return handler && handler->main_browser_failed();
}

} // namespace browser
} // namespace zeph
