#include "browser/zcef/BrowserProcessHandler.h"

#include <fstream>
#include <iterator>
#include <string>

#include "browser/BrowserFactory.h"
#include "browser/helper/ListInterpret.h"
#include "browser/zcef/Client.h"
#include "browser/zcef/scheme/ClientSchemeHandlerFactory.h"
#include "include/cef_app.h"
#include "include/cef_scheme.h"
#include "lib/log/Log.h"

namespace zeph {
namespace browser {
namespace zcef {

using lib::log::Log;

BrowserProcessHandler::BrowserProcessHandler(std::shared_ptr<BrowserSession> session) : session(std::move(session)) {}

void BrowserProcessHandler::OnContextInitialized()
{
    Log::log(Log::INFO, "%s: OnCotextInitialized from Browser", "OnContextInitialized");
    CefRegisterSchemeHandlerFactory("client", "", new scheme::ClientSchemeHandlerFactory());
    BrowserFactory::init(session);
    CefRefPtr<Client> made = BrowserFactory::create(nullptr);
    bool close_now = false;
    bool force = false;
    {
        std::lock_guard<std::mutex> lock(client_mutex);
        client = made;
        close_now = close_kept;
        force = close_kept_force;
    }
    if (!BrowserFactory::last_create_succeeded()) {
        // No browser will ever close, so nothing else would end the message loop.
        Log::log(Log::ERROR, "%s: The main browser could not be created. Ending the program.", "OnContextInitialized");
        browser_failed = true;
        CefQuitMessageLoop();
        return;
    }
    if (close_now && made) {
        // The host's link was lost while the engine started: nobody will ever drive this window,
        // and nothing else would ask it to close again.
        Log::log(Log::INFO, "%s: Closing the new browsers: the close came before they existed", "OnContextInitialized");
        if (CefRefPtr<LifeSpanHandler> life_span = made->get_life_span_handler())
            life_span->close_all_browsers(force);
    }
}

void BrowserProcessHandler::OnRenderProcessThreadCreated(CefRefPtr<CefListValue> extra_info)
{
    std::string script;
    // Read again for each render process, so an edited file reaches the next process without a
    // restart.
    std::ifstream file("resources/scripts/wrapper.js", std::ios::binary);
    if (file)
        script.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    Log::log(Log::INFO, "%s: Script: %s", "OnRenderProcessThreadCreated", script.c_str());
    helper::ListInterpret(extra_info).set_wrapper_script(script);
}

void BrowserProcessHandler::release_client()
{
    // Declared outside the locked block: if this is the last reference, the Client's destructor
    // runs after client_mutex is free.
    CefRefPtr<Client> released;
    {
        std::lock_guard<std::mutex> lock(client_mutex);
        released = client;
        client = nullptr;
    }
}

CefRefPtr<Client> BrowserProcessHandler::get_client()
{
    std::lock_guard<std::mutex> lock(client_mutex);
    return client;
}

CefRefPtr<Client> BrowserProcessHandler::keep_close_until_client(bool force)
{
    std::lock_guard<std::mutex> lock(client_mutex);
    if (!client) {
        close_kept = true;
        close_kept_force = close_kept_force || force;
    }
    return client;
}

} // namespace zcef
} // namespace browser
} // namespace zeph
