/*
 * Follows browsers from creation to their end and ties the program's lifetime to them.
 * OnAfterCreated lists a browser, DoClose reads the list while the closing browser is still in it,
 * and OnBeforeClose removes it and quits the message loop once the list is empty.
 * close_all_browsers only starts this sequence; the unlisting happens in the callbacks.
 */
#include "browser/zcef/LifeSpanHandler.h"

#include <list>
#include <mutex>

#include "browser/BrowserAction.h"
#include "browser/helper/OpenUrl.h"
#include "include/cef_app.h"
#include "include/cef_task.h"
#include "include/cef_values.h"
#include "lib/log/Log.h"

namespace zeph {
namespace browser {
namespace zcef {

namespace {

// Runs close_all_browsers on the UI thread; keeps the handler referenced until then.
class CloseAllTask : public CefTask {
public:
    CloseAllTask(CefRefPtr<LifeSpanHandler> handler, bool force) : handler(std::move(handler)), force(force) {}
    // Runs on the UI thread, so this second call takes the direct branch and does not post again.
    void Execute() override { handler->close_all_browsers(force); }

private:
    CefRefPtr<LifeSpanHandler> handler;
    bool force;
    IMPLEMENT_REFCOUNTING(CloseAllTask);
};

} // namespace

LifeSpanHandler::LifeSpanHandler(CefRefPtr<CefMessageRouterBrowserSide> router,
                                 std::shared_ptr<zeph::browser::BrowserSession> session)
    : router(std::move(router)),
      browser_list(std::make_shared<zeph::browser::helper::BrowserList>()),
      session(std::move(session)) {}

// In CEF's convention false lets the popup open and true cancels it. A link aimed at a new
// foreground tab, for example, goes to the desktop browser and returns true. The client argument
// is left untouched, so an allowed popup keeps its opener's Client.
bool LifeSpanHandler::OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& target_url,
                                    const CefString&, WindowOpenDisposition target_disposition, bool,
                                    const CefPopupFeatures&, CefWindowInfo&, CefRefPtr<CefClient>&,
                                    CefBrowserSettings&, CefRefPtr<CefDictionaryValue>&, bool*) {
    lib::log::Log::log(lib::log::Log::INFO, "%s: OnBeforePopup called %i", "OnBeforePopup",
                       static_cast<int>(target_disposition));
    if (target_disposition == WOD_NEW_POPUP || target_disposition == WOD_NEW_WINDOW) {
        return false;
    }
    zeph::browser::helper::OpenUrl::open_in_default_browser(target_url);
    return true;
}

void LifeSpanHandler::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
    lib::log::Log::log(lib::log::Log::INFO, "%s: LifeSpanHandler::OnAfterCreated", "OnAfterCreated");
    if (!browser) {
        return;
    }
    // Popups are opened by pages, so they must not take the deferred callback that waits for a
    // main browser.
    if (!browser->IsPopup()) {
        zeph::browser::BrowserAction::instance()->get_registry()->pair_browser_with_last_deffer_callback(browser);
    }
    browser_list->browsers().push_back(browser);
    enable_proxy_for(browser);
}

// Sets the "proxy" preference to a dictionary whose "mode" is "auto-detect". The preference
// belongs to the request context, so browsers sharing that context share the setting. A failure is
// logged and the browser carries on.
void LifeSpanHandler::enable_proxy_for(CefRefPtr<CefBrowser> browser) {
    CefRefPtr<CefDictionaryValue> dictionary = CefDictionaryValue::Create();
    dictionary->SetString("mode", "auto-detect");
    CefRefPtr<CefValue> value = CefValue::Create();
    value->SetDictionary(dictionary);

    CefRefPtr<CefBrowserHost> host = browser ? browser->GetHost() : nullptr;
    CefRefPtr<CefRequestContext> context = host ? host->GetRequestContext() : nullptr;
    CefString error;
    // Both failures leave their text in error, so the single log call at the end serves them.
    if (!context) {
        error = "the browser has no request context";
    } else if (context->SetPreference("proxy", value, error)) {
        lib::log::Log::log(lib::log::Log::INFO, "%s: Proxy autodetect enabled", "enable_proxy_for");
        return;
    }
    lib::log::Log::log(lib::log::Log::ERROR, "%s: Can not set proxy. %s", "enable_proxy_for",
                       error.ToString().c_str());
}

bool LifeSpanHandler::DoClose(CefRefPtr<CefBrowser>) {
    lib::log::Log::log(lib::log::Log::INFO, "%s: LifeSpanHandler::DoClose", "DoClose");
    // The closing browser is still listed, so a size of 1 means it is the last. With two browsers
    // closed one after the other, the first call sees 2 and does nothing, OnBeforeClose shrinks
    // the list to 1, and the second call ends the connection.
    if (browser_list->browsers().size() == 1) {
        // Set first: a close request that the lost link raises from here on is then ignored.
        closing.store(true);
        // The client library sees its link end as the last window begins to close.
        if (session) {
            session->connection.close();
        }
    }
    // False lets CEF go on with its normal close, which later leads to OnBeforeClose.
    return false;
}

void LifeSpanHandler::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
    lib::log::Log::log(lib::log::Log::INFO, "%s: LifeSpanHandler::OnBeforeClose", "OnBeforeClose");
    std::shared_ptr<zeph::browser::BrowserAction> actions = zeph::browser::BrowserAction::instance();
    // The action runs before delete_callback, while the browser's entry is still registered.
    actions->get_solver()->call_for(zeph::browser::action::BEFORE_CLOSE, browser);
    actions->get_registry()->delete_callback(zeph::browser::action::browser_id_of(browser));
    if (router) {
        // CEF's router must be told of the closing browser so that it cancels the queries still
        // pending for it.
        router->OnBeforeClose(browser);
    }

    auto& browsers = browser_list->browsers();
    for (auto it = browsers.begin(); it != browsers.end(); ++it) {
        // IsSame compares browser identity, since CEF may hand over a different wrapper object for
        // the same browser. The loop stops after erase because the iterator is no longer valid.
        if (browser && (*it)->IsSame(browser)) {
            browsers.erase(it);
            break;
        }
    }
    lib::log::Log::log(lib::log::Log::INFO, "%s: LifeSpanHandler::OnBeforeClose - %i", "OnBeforeClose",
                       static_cast<int>(browsers.size()));
    if (browsers.empty()) {
        lib::log::Log::log(lib::log::Log::INFO, "%s: LifeSpanHandler::OnBeforeClose - Loop ended", "OnBeforeClose");
        CefQuitMessageLoop();
    }
}

void LifeSpanHandler::close_all_browsers(bool force) {
    // On another thread the lock is held only while posting; it is released on return and the task
    // takes it anew.
    std::lock_guard<std::mutex> lock(browser_list->mutex());
    if (!CefCurrentlyOn(TID_UI)) {
        // Browsers are touched on the UI thread only.
        CefPostTask(TID_UI, new CloseAllTask(this, force));
        return;
    }
    lib::log::Log::log(lib::log::Log::INFO, "%s: Closing all browsers", "close_all_browsers");
    // A copy: a browser that closes at once leaves the list while it is walked.
    const std::list<CefRefPtr<CefBrowser>> browsers = browser_list->browsers();
    for (const CefRefPtr<CefBrowser>& browser : browsers) {
        lib::log::Log::log(lib::log::Log::INFO, "%s: Closing browser", "close_all_browsers");
        if (CefRefPtr<CefBrowserHost> host = browser->GetHost()) {
            // With force false a page's beforeunload handler may still keep its browser open; true
            // closes without asking.
            host->CloseBrowser(force);
        }
    }
}

} // namespace zcef
} // namespace browser
} // namespace zeph
