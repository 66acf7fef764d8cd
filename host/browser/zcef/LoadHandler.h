#pragma once

#include <chrono>
#include <memory>

#include "browser/BrowserSession.h"
#include "include/cef_load_handler.h"

namespace zeph {
namespace browser {
namespace zcef {

/// Reports failed loads to the host application and then shows the local error page.
class LoadHandler : public CefLoadHandler {
public:
    /// How long OnLoadError waits on the UI thread for the host application's answer to the Error report.
    static const std::chrono::milliseconds error_reply_timeout;
    /// The page shown in a frame whose load failed.
    static const char* const error_page;

    /// Keeps the session whose connection carries the Error report.
    explicit LoadHandler(std::shared_ptr<zeph::browser::BrowserSession> session);
    /// The same with another bound of the reply wait.
    LoadHandler(std::shared_ptr<zeph::browser::BrowserSession> session, std::chrono::milliseconds reply_timeout);

    /// UI thread. Except for an aborted load (ERR_ABORTED): sends Error (code 5, "Cannot load URL"),
    /// waits for the answer (at most the reply bound), then loads the error page into `frame`.
    void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, ErrorCode errorCode,
                     const CefString& errorText, const CefString& failedUrl) override;

private:
    /// Sends the Error report and waits for its answer; the reply's code, or -1.
    int report_error();

    std::shared_ptr<zeph::browser::BrowserSession> session;
    const std::chrono::milliseconds reply_timeout;

    IMPLEMENT_REFCOUNTING(LoadHandler);
};

} // namespace zcef
} // namespace browser
} // namespace zeph
