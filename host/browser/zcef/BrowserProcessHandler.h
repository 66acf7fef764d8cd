#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "browser/zcef/Client.h"
#include "include/cef_browser_process_handler.h"

namespace zeph {
namespace browser {
struct BrowserSession;
namespace zcef {

/// Creates the main window and its browser once the engine's context is ready, and hands the
/// page wrapper script to every new render process.
class BrowserProcessHandler : public CefBrowserProcessHandler {
public:
    /// Keeps `session`; no Client yet.
    explicit BrowserProcessHandler(std::shared_ptr<BrowserSession> session);

    /// UI thread, once: registers the "client" scheme handler factory and creates the main
    /// window with its browser. When the main browser cannot be created the message loop is
    /// quit, so the program ends instead of waiting for a browser that will never close. A close
    /// that keep_close_until_client() kept is carried out on the new browsers here.
    void OnContextInitialized() override;
    /// IO thread, once per render process: element 0 of `extra_info` becomes the wrapper script
    /// "resources/scripts/wrapper.js" (relative to the working directory; empty when unreadable).
    void OnRenderProcessThreadCreated(CefRefPtr<CefListValue> extra_info) override;

    /// The Client, or empty before OnContextInitialized. Any thread.
    CefRefPtr<Client> get_client();
    /// The Client as get_client(); while there is none yet, the request to close every browser
    /// (with `force`) is kept, and OnContextInitialized closes the browsers as soon as it has made
    /// them. Any thread.
    CefRefPtr<Client> keep_close_until_client(bool force);
    /// Drops the Client (main thread, after the message loop has ended).
    void release_client();
    /// True when OnContextInitialized could not create the main browser. Any thread.
    bool main_browser_failed() const { return browser_failed.load(); }

private:
    std::shared_ptr<BrowserSession> session;
    CefRefPtr<Client> client;
    // Guards `client` and the kept close: the client is written on the UI thread, all three read
    // and the close written from any thread. One lock for all, so that a close request either
    // finds the Client or is seen by OnContextInitialized, never neither.
    std::mutex client_mutex;
    bool close_kept = false;
    bool close_kept_force = false;
    std::atomic<bool> browser_failed{false};

    IMPLEMENT_REFCOUNTING(BrowserProcessHandler);
};

} // namespace zcef
} // namespace browser
} // namespace zeph
