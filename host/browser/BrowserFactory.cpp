/*
 * Opens a native window, places a CEF browser in its content view and records whether the engine
 * delivered one. init() comes before create(), because the session it stores supplies the browser
 * settings and is handed to the main window's delegator and to the Client. The Client is built by
 * the first create() and reused by later ones until release() drops it.
 */
#include "browser/BrowserFactory.h"

#include "browser/BrowserSession.h"
#include "browser/Config.h"
#include "browser/view/MainWindowDelegator.h"
#include "browser/zcef/Client.h"
#include "include/cef_browser.h"
#include "lib/log/Log.h"
#include "window/WindowDelegate.h"

namespace zeph {
namespace browser {

using lib::log::Log;

std::shared_ptr<BrowserSession> BrowserFactory::session;
CefRefPtr<zcef::Client> BrowserFactory::client;
bool BrowserFactory::created = false;

void BrowserFactory::init(std::shared_ptr<BrowserSession> session)
{
    // The parameter hides the static member of the same name, hence the qualified name.
    BrowserFactory::session = std::move(session);
}

CefRefPtr<zcef::Client> BrowserFactory::create(CefRefPtr<CefBrowserView> view)
{
    CefRefPtr<view::MainWindowDelegator> delegator = new view::MainWindowDelegator();
    delegator->set_session(session);
    return create(view, delegator.get());
}

CefRefPtr<zcef::Client> BrowserFactory::create(CefRefPtr<CefBrowserView> view,
                                               CefRefPtr<view::AbstractDelegator> delegator)
{
    (void)view;
    const int width = delegator->get_width();
    const int heigth = delegator->get_heigth();
    Log::log(Log::INFO, "%s: TavrinFactory create works - prport fine", "create");

    auto controller = std::make_shared<WindowController>();
    std::shared_ptr<WindowDelegate> delegate = WindowDelegate::create();
    delegate->setWindowController(controller);
    controller->width = width;
    controller->heigth = heigth;
    controller->setTitle("ZEPH");

    // The first access loads the description and runs windowDidLoad.
    NSWindow* window = controller->window();
    if (window)
        window->setDelegate(delegate.get());
    controller->showWindow(nullptr);

    if (!client)
        client = new zcef::Client(session, false);

    CefBrowserSettings browser_settings;
    browser_settings.size = sizeof(CefBrowserSettings);
    if (session)
        Config::init_browser_settings(browser_settings, session->config);

    CefWindowInfo window_info;
    // Without a window or content view, window_info keeps no parent, yet the browser is still
    // requested.
    NSView* content = window ? window->contentView() : nullptr;
    if (content) {
        const NSRect frame = content->frame();
        // The child sits at the content view's origin and takes only its size: an 800 by 600 frame
        // gives 0, 0, 800, 600, wherever the frame itself lies.
        window_info.SetAsChild(content->handle(), 0, 0, static_cast<int>(frame.size.width),
                               static_cast<int>(frame.size.height));
    }

    CefString url;
    url.FromString(delegator->get_default_url());
    CefRefPtr<CefBrowser> browser =
        CefBrowserHost::CreateBrowserSync(window_info, client.get(), url, browser_settings, nullptr, nullptr);
    delegate->cefBrowser = browser;
    // The Client is returned even when creation fails, so a non-null result proves nothing;
    // last_create_succeeded() reports this flag.
    created = static_cast<bool>(browser);
    if (!created) {
        // Without a browser the window has nothing to show: let it go.
        delegate->clean();
    }
    return client;
}

bool BrowserFactory::last_create_succeeded()
{
    return created;
}

void BrowserFactory::release()
{
    client = nullptr;
    session.reset();
}

} // namespace browser
} // namespace zeph
