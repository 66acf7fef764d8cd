#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "browser/BrowserCallback.h"
#include "browser/BrowserSession.h"
#include "include/cef_urlrequest.h"

namespace zeph {
namespace browser {
namespace callback {

/// The local callback "http_request": downloads a URL with the engine's network stack ("GET|url"),
/// saves a status-200 body below the cache path's "http_request" directory and answers with a
/// Message reply whose code tells the outcome.
class HTTPRequest : public zeph::browser::BrowserCallback {
public:
    /// The function's name and the name of the download directory.
    static const std::string name_string;
    /// The separator in the argument and in the success text.
    static const std::string arg_delimiter;
    /// Environment variable that sets the referrer sent with every download.
    static const char* const referrer_variable;
    /// A download that receives nothing for this long is cancelled and fails with code 7, so that
    /// it cannot hold every later local call for good.
    static constexpr std::chrono::seconds default_idle_limit{60};
    /// A download that receives less than `min_window_bytes` in a window of this length counts as
    /// stalled: it is cancelled and fails with code 7, so that a trickle cannot hold every later
    /// local call either.
    static constexpr std::chrono::seconds default_stall_window{60};
    /// The least a download receives in each stall window: 1 KiB.
    static constexpr int64_t min_window_bytes = 1024;
    /// The longest a call waits for the engine's URL-request thread at one time: to start the
    /// request, to answer a question about it, to complete it once cancelled. Past it the call
    /// answers 7 (9 when cancelled).
    static constexpr std::chrono::seconds default_engine_wait{10};

    /// The parsed argument.
    struct RequestData {
        std::string url;
        std::string method;
    };

    /// Downloads for `session`; `idle_limit` bounds the time without any received byte,
    /// `stall_window` the time in which `min_window_bytes` must arrive, `engine_wait` each wait for
    /// the engine's URL-request thread.
    explicit HTTPRequest(std::shared_ptr<BrowserSession> session,
                         std::chrono::milliseconds idle_limit = default_idle_limit,
                         std::chrono::milliseconds stall_window = default_stall_window,
                         std::chrono::milliseconds engine_wait = default_engine_wait);
    ~HTTPRequest() override = default;

    /// "http_request".
    std::string name() override;
    /// Runs one download (local-callback thread); always 3 (a Message reply).
    int callback(const std::string& argument, std::string& out, int& code) override;
    /// Cancels the download in progress and refuses later calls with code 9 (main thread). Does not
    /// wait for the download; waits at most `engine_wait` for a call that is starting one.
    void cancel() override;

    /// The body of `callback`: one download by `self`.
    static void create_url_request(HTTPRequest& self, const std::string& argument, std::string& out, int& code,
                                   int& kind);
    /// Splits "method|url" at the first "|"; false unless both parts are non-empty.
    static bool parse_request_data(RequestData& data, const std::string& argument);
    /// True for a GET of an http(s) URL; otherwise sets `code` to 3 (method) or 4 (URL).
    static bool validate_request_data(const RequestData& data, int& code);
    /// The referrer of every download: the variable's value when it is set, else the origin of
    /// the configured start URL when that is http or https, else none.
    static std::string download_referrer(const BrowserConfig& config);

private:
    std::shared_ptr<BrowserSession> session;
    // The request in progress; empty when none. Guarded by `mutex`.
    CefRefPtr<CefURLRequest> url_request;
    // Set by cancel() and never cleared. Guarded by `mutex`.
    bool cancelled = false;
    std::mutex mutex;
    const std::chrono::milliseconds idle_limit;
    const std::chrono::milliseconds stall_window;
    const std::chrono::milliseconds engine_wait;
};

} // namespace callback
} // namespace browser
} // namespace zeph
