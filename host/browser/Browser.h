#pragma once

#include <chrono>
#include <memory>

#include "include/cef_base.h"

namespace zeph {
namespace browser {
struct BrowserSession;
class BrowserRunner;
namespace zcef {
class App;
class LifeSpanHandler;
} // namespace zcef

/// Ties the session to the CEF application object and the browser runner; the one place from
/// which any thread may ask all browser windows to close. Always held by a shared pointer.
class Browser {
public:
    /// Makes the App over `session`.
    explicit Browser(std::shared_ptr<BrowserSession> session);
    /// Shares the App, the runner and the session; the copy's runner_browser stays empty.
    Browser(const Browser& other);
    /// Copies as the copy constructor does.
    Browser(Browser&& other);
    ~Browser();
    Browser& operator=(const Browser&) = delete;

    /// The runner, made on the first call (main thread; not locked).
    std::shared_ptr<BrowserRunner> get_runner();
    /// A new reference to the App.
    CefRefPtr<zcef::App> get_app();
    /// Asks every open browser to close on the UI thread, unless closing has begun. Before the
    /// engine has made the Client the request is kept and carried out once the main browser
    /// exists. Any thread.
    void close_all_browsers(bool force);
    /// True while the last browser is closing, or when there is no Client yet.
    bool is_closing();
    /// The Client's life-span handler, or empty before the Client exists.
    CefRefPtr<zcef::LifeSpanHandler> get_life_span_handler();
    /// True when the main browser could not be created (after the context was initialised).
    bool main_browser_failed();
    /// The session.
    std::shared_ptr<BrowserSession> get_session() const { return session; }
    /// How long release_client() waits for the page routes' pools to be released.
    static constexpr std::chrono::milliseconds route_drain_wait{10000};

    /// Drops the program's references to the Client once the message loop has ended and waits for
    /// the page routes still running, before the engine shuts down (main thread).
    void release_client();

private:
    CefRefPtr<zcef::App> app;
    std::shared_ptr<BrowserRunner> runner;
    std::shared_ptr<Browser> runner_browser;
    std::shared_ptr<BrowserSession> session;
};

} // namespace browser
} // namespace zeph
