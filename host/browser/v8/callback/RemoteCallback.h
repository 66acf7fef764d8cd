#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "browser/BrowserSession.h"
#include "browser/v8/RouterCallback.h"

namespace zeph {
namespace browser {
namespace v8 {
namespace callback {

/// The route "remote_callback": calls a function of the host application by name over the session
/// connection and answers the page with the reply object as JSON text (empty when none came).
class RemoteCallback : public zeph::browser::v8::RouterCallback {
public:
    /// How long a call waits for the host application's reply before the page gets the empty text.
    /// Generous, since the host application may ask its user first (a dialog); bounded, since a
    /// callback that never answers would otherwise hold the bridge's only worker, and with it
    /// every later page query, until the client disconnects.
    static constexpr std::chrono::milliseconds reply_time_limit = std::chrono::minutes(10);
    /// Calls over `session`'s connection, waiting at most reply_time_limit for each reply.
    explicit RemoteCallback(std::shared_ptr<zeph::browser::BrowserSession> session);
    /// The same with another reply limit.
    RemoteCallback(std::shared_ptr<zeph::browser::BrowserSession> session, std::chrono::milliseconds reply_limit);
    ~RemoteCallback() override;

    /// Bridge worker thread: reads "function_name" and "argument" from the JSON payload, makes the
    /// call and answers the query once. Returns 2.
    int callback(const std::string& payload, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                 CefRefPtr<CefMessageRouterBrowserSide::Callback> callback) override;
    /// One remote call: the reply's JSON text (with a final line feed), or empty without a reply.
    std::string call_remote_callback(const std::string& function_name, const std::string& argument);

private:
    std::shared_ptr<zeph::browser::BrowserSession> session;
    std::chrono::milliseconds reply_limit;
};

} // namespace callback
} // namespace v8
} // namespace browser
} // namespace zeph
