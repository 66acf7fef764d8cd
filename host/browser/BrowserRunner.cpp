#include "browser/BrowserRunner.h"

#include "browser/Browser.h"
#include "browser/BrowserSession.h"
#include "browser/Config.h"
#include "browser/LocalCallbackResolver.h"
#include "browser/callback/HTTPRequest.h"
#include "browser/zcef/App.h"
#include "include/cef_app.h"
#include "lib/thread/TaskAssigner.h"
#include "lib/thread/ThreadPool.h"

namespace zeph {
namespace browser {

BrowserRunner::BrowserRunner(std::weak_ptr<Browser> browser) : browser(std::move(browser)) {}

bool BrowserRunner::initialize(const CefMainArgs& args)
{
    std::shared_ptr<Browser> held = browser.lock();
    if (!held)
        return false;
    CefSettings settings;
    settings.size = sizeof(CefSettings);
    Config::init_settings(settings, held->get_session()->config);
    CefRefPtr<CefApp> app = held->get_app().get();
    return CefInitialize(args, settings, app, nullptr);
}

void BrowserRunner::run()
{
    auto pool = std::make_shared<lib::thread::ThreadPool>(1);
    lib::thread::TaskAssigner assigner(pool);
    {
        std::shared_ptr<Browser> held = browser.lock();
        if (held) {
            std::shared_ptr<BrowserSession> session = held->get_session();
            auto resolver = std::make_shared<LocalCallbackResolver>(session);
            resolver->register_callback(std::make_shared<callback::HTTPRequest>(session));
            // A new pool's one worker is idle, so it takes the service.
            assigner.assign_task(resolver);
        }
    }
    CefRunMessageLoop();
    // Stopping the worker stops the service (its functions are cancelled, its loop ends) and
    // joins the thread.
    pool->release();
    CefDoMessageLoopWork();
}

void BrowserRunner::destroy()
{
    CefShutdown();
}

} // namespace browser
} // namespace zeph
