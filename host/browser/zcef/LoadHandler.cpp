#include "browser/zcef/LoadHandler.h"

#include <exception>

#include "browser/helper/ReplyWait.h"
#include "lib/log/Log.h"
#include "protocol/message/Error.h"

namespace zeph {
namespace browser {
namespace zcef {

// The host application answers from its error callback, which may ask its user; the window stays
// frozen meanwhile, so the wait is bounded.
const std::chrono::milliseconds LoadHandler::error_reply_timeout{10000};
const char* const LoadHandler::error_page = "client:///resources/pages/error/no_connection.html";

LoadHandler::LoadHandler(std::shared_ptr<zeph::browser::BrowserSession> session)
    : LoadHandler(std::move(session), error_reply_timeout) {}

LoadHandler::LoadHandler(std::shared_ptr<zeph::browser::BrowserSession> session,
                         std::chrono::milliseconds reply_timeout)
    : session(std::move(session)), reply_timeout(reply_timeout) {}

int LoadHandler::report_error() {
    if (!session || !session->connection.get_native_connection()) {
        lib::log::Log::log(lib::log::Log::ERROR, "%s: No connection, the error is not reported", "OnLoadError");
        return -1;
    }
    try {
        auto error = std::make_shared<zeph::protocol::message::Error>(session->connection);
        error->set_code(5);
        error->set_message("Cannot load URL");
        return zeph::browser::helper::ReplyWait::send_and_receive(error, reply_timeout).code;
    } catch (const std::exception& e) {
        lib::log::Log::log(lib::log::Log::ERROR, "%s: Error report failed: %s", "OnLoadError", e.what());
        return -1;
    }
}

void LoadHandler::OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, ErrorCode errorCode,
                              const CefString&, const CefString&) {
    lib::log::Log::log(lib::log::Log::INFO, "%s: OnLoadError called", "OnLoadError");
    if (errorCode == ERR_ABORTED) {
        return;
    }
    lib::log::Log::log(lib::log::Log::INFO, "%s: OnLoadError called - Abort not called", "OnLoadError");
    // The answer (ACK, NACK or none) changes nothing: the error page follows in every case.
    report_error();
    if (frame) {
        frame->LoadURL(error_page);
    }
}

} // namespace zcef
} // namespace browser
} // namespace zeph
