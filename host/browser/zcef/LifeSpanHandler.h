#pragma once

#include <atomic>
#include <memory>

#include "browser/BrowserSession.h"
#include "browser/helper/BrowserList.h"
#include "include/cef_life_span_handler.h"
#include "include/wrapper/cef_message_router.h"

namespace zeph {
namespace browser {
namespace zcef {

/// Keeps the list of open browsers, decides about popups, runs the browser-action hooks, closes the
/// session connection as the last browser begins to close and quits the message loop when it is gone.
/// CEF's callbacks arrive on its UI thread; close_all_browsers may be called from any thread.
class LifeSpanHandler : public CefLifeSpanHandler {
public:
    /// Keeps the Client's router and the session.
    LifeSpanHandler(CefRefPtr<CefMessageRouterBrowserSide> router,
                    std::shared_ptr<zeph::browser::BrowserSession> session);

    /// Dispositions 5 (popup) and 6 (new window) open a browser of their own; any other opens the
    /// URL in the desktop's default browser and cancels the popup.
    bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& target_url,
                       const CefString& target_frame_name, WindowOpenDisposition target_disposition,
                       bool user_gesture, const CefPopupFeatures& popupFeatures, CefWindowInfo& windowInfo,
                       CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                       CefRefPtr<CefDictionaryValue>& extra_info, bool* no_javascript_access) override;
    /// Pairs a main browser with the oldest deferred action, lists the browser and enables proxy
    /// auto-detection for it.
    void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
    /// With one browser left, closes the session connection and sets the closing flag; always false.
    bool DoClose(CefRefPtr<CefBrowser> browser) override;
    /// Runs the before-close action, drops the browser's actions and pending queries, unlists it and
    /// quits the message loop when no browser is left.
    void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;

    /// Asks every listed browser to close; from another thread the request is posted to the UI thread.
    void close_all_browsers(bool force);
    /// Switches the browser's request context to automatic proxy detection (UI thread).
    void enable_proxy_for(CefRefPtr<CefBrowser> browser);

    /// True once the last browser has begun to close (any thread).
    bool is_closing() const { return closing.load(); }
    /// The open browsers (UI thread).
    std::shared_ptr<zeph::browser::helper::BrowserList> get_browser_list() const { return browser_list; }

private:
    CefRefPtr<CefMessageRouterBrowserSide> router;
    std::shared_ptr<zeph::browser::helper::BrowserList> browser_list;
    std::shared_ptr<zeph::browser::BrowserSession> session;
    std::atomic<bool> closing{false};

    IMPLEMENT_REFCOUNTING(LifeSpanHandler);
};

} // namespace zcef
} // namespace browser
} // namespace zeph
