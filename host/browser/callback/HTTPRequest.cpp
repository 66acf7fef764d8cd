#include "browser/callback/HTTPRequest.h"

#include <cstdlib>
#include <locale>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "browser/callback/HTTPRequestClient.h"
#include "browser/callback/URLRequestWrapper.h"
#include "include/cef_request.h"
#include "include/cef_request_context.h"

namespace zeph {
namespace browser {
namespace callback {

const std::string HTTPRequest::name_string = "http_request";
const std::string HTTPRequest::arg_delimiter = "|";
const char* const HTTPRequest::referrer_variable = "TAVRIN_DOWNLOAD_REFERRER";

namespace {

// Reply codes of "http_request".
constexpr int code_done = 1;
constexpr int code_proxy = 2;
constexpr int code_method = 3;
constexpr int code_url = 4;
constexpr int code_form = 5;
constexpr int code_canceled = 6;
constexpr int code_failed = 7;
constexpr int code_save = 8;
constexpr int code_stopped = 9;

constexpr int message_reply = 3;

// How often the waiting call looks at the download's progress.
constexpr auto wait_slice = std::chrono::milliseconds(200);

// Waits for the client's completion, at most `limit`; true when it completed.
bool wait_done(HTTPRequestClient& client, std::chrono::milliseconds limit)
{
    const auto until = boost::posix_time::microsec_clock::universal_time() +
                       boost::posix_time::milliseconds(limit.count());
    return client.done.timed_wait(until);
}

} // namespace

// A body being written is never older than the clean-up's age: it receives something in every
// stall window or stops.
static_assert(HTTPRequest::default_stall_window < HTTPRequestClient::max_file_age, "a live body could be removed");

HTTPRequest::HTTPRequest(std::shared_ptr<BrowserSession> session, std::chrono::milliseconds idle_limit,
                         std::chrono::milliseconds stall_window, std::chrono::milliseconds engine_wait)
    : session(std::move(session)), idle_limit(idle_limit), stall_window(stall_window), engine_wait(engine_wait)
{
}

std::string HTTPRequest::name()
{
    return name_string;
}

int HTTPRequest::callback(const std::string& argument, std::string& out, int& code)
{
    int kind = message_reply;
    create_url_request(*this, argument, out, code, kind);
    return kind;
}

void HTTPRequest::cancel()
{
    std::lock_guard<std::mutex> lock(mutex);
    cancelled = true;
    if (url_request) {
        URLRequestWrapper::cancel(url_request);
        url_request = nullptr;
    }
}

bool HTTPRequest::parse_request_data(RequestData& data, const std::string& argument)
{
    // The form is ([^|]+)\|(.+) as a whole: a method without "|", then everything after the first
    // "|" as the URL. Checked by hand: a backtracking regex engine recurses per character and
    // would overflow the stack on a long argument. As in the POSIX grammar, "." takes no NUL.
    const size_t delimiter = argument.find(arg_delimiter);
    if (delimiter == std::string::npos || delimiter == 0)
        return false;
    const size_t url_start = delimiter + arg_delimiter.size();
    if (url_start >= argument.size() || argument.find('\0', url_start) != std::string::npos)
        return false;
    data.method = argument.substr(0, delimiter);
    data.url = argument.substr(url_start);
    return true;
}

bool HTTPRequest::validate_request_data(const RequestData& data, int& code)
{
    if (data.method != "GET") {
        code = code_method;
        return false;
    }
    if (data.url.compare(0, 4, "http") != 0) {
        code = code_url;
        return false;
    }
    return true;
}

std::string HTTPRequest::download_referrer(const BrowserConfig& config)
{
    if (const char* chosen = std::getenv(referrer_variable))
        return chosen;
    const std::string& url = config.url;
    std::string scheme;
    if (boost::algorithm::istarts_with(url, "http://", std::locale::classic()))
        scheme = "http";
    else if (boost::algorithm::istarts_with(url, "https://", std::locale::classic()))
        scheme = "https";
    else
        return std::string();
    const size_t host_start = scheme.size() + 3;
    const size_t host_end = url.find_first_of("/?#", host_start);
    std::string authority = url.substr(host_start, host_end == std::string::npos ? std::string::npos
                                                                                 : host_end - host_start);
    // A user name or password in the start URL is never sent on.
    const size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority.erase(0, at + 1);
    if (authority.empty())
        return std::string();
    return scheme + "://" + authority + "/";
}

void HTTPRequest::create_url_request(HTTPRequest& self, const std::string& argument, std::string& out, int& code,
                                     int& kind)
{
    kind = message_reply;
    CefRefPtr<HTTPRequestClient> client;
    CefRefPtr<CefURLRequest> started;
    {
        std::lock_guard<std::mutex> lock(self.mutex);
        if (self.cancelled) {
            code = code_stopped;
            return;
        }
        RequestData data;
        if (!parse_request_data(data, argument)) {
            code = code_form;
            return;
        }
        if (!validate_request_data(data, code)) {
            if (code == code_method)
                self.log("Invalid HTTP method");
            self.log("Received data are not valid");
            return;
        }

        // A context of its own: no cookies or cache shared with the browser, nothing on disk.
        CefRequestContextSettings context_settings;
        CefRefPtr<CefRequestContext> context = CefRequestContext::CreateContext(context_settings, nullptr);
        CefRefPtr<CefRequest> request = CefRequest::Create();
        request->SetMethod(data.method);
        request->SetURL(data.url);
        request->SetReferrer(download_referrer(self.session->config), REFERRER_POLICY_ORIGIN);

        client = new HTTPRequestClient(self.session);
        started = URLRequestWrapper::Create(request, client, context, self.engine_wait);
        self.url_request = started;
        self.log("Waiting for request end");
    }

    if (!started) {
        // The engine's request thread does not run or did not answer: nothing will complete.
        client->abandon();
        self.log("Waiting for request end - done");
        self.log("Request failed");
        code = code_failed;
        return;
    }

    // A download that stops sending (idle), or sends less than the minimum in a window (stalled),
    // is cancelled instead of holding the local-callback thread, and every later call, for good;
    // so is one that cancel() ended. Each then waits at most `engine_wait` for the engine.
    bool idle = false;
    bool stalled = false;
    bool completed = false;
    bool stopping = false;
    std::chrono::steady_clock::time_point stopping_since;
    auto window_start = std::chrono::steady_clock::now();
    int64_t window_bytes = client->received();
    const auto stop = [&](std::chrono::steady_clock::time_point now) {
        stopping = true;
        stopping_since = now;
        URLRequestWrapper::cancel(started);
    };
    while (!(completed = wait_done(*client, wait_slice))) {
        const auto now = std::chrono::steady_clock::now();
        if (stopping) {
            // The engine did not complete the cancelled request either; the client keeps itself
            // alive for callbacks that may still come.
            if (now - stopping_since > self.engine_wait)
                break;
            continue;
        }
        if (now - client->last_activity() > self.idle_limit) {
            idle = true;
            self.log("No data received for " + std::to_string(self.idle_limit.count()) + " ms");
            stop(now);
        } else if (now - window_start >= self.stall_window) {
            const int64_t received = client->received();
            if (received - window_bytes < min_window_bytes) {
                stalled = true;
                self.log("Less than " + std::to_string(min_window_bytes) + " bytes received in " +
                         std::to_string(self.stall_window.count()) + " ms");
                stop(now);
            } else {
                window_start = now;
                window_bytes = received;
            }
        } else {
            std::lock_guard<std::mutex> lock(self.mutex);
            if (self.cancelled) {
                // cancel() has cancelled the request already.
                stopping = true;
                stopping_since = now;
            }
        }
    }
    self.log("Waiting for request end - done");

    bool stopped;
    {
        std::lock_guard<std::mutex> lock(self.mutex);
        stopped = self.cancelled;
        self.url_request = nullptr;
    }
    if (stopped) {
        code = code_stopped;
    } else if (!completed) {
        // The client's members may still change: read none of them.
        self.log("Request failed");
        code = code_failed;
    } else if (client->proxy_problem) {
        self.log("Proxy problem");
        code = code_proxy;
    } else if (client->file_save_failed) {
        self.log("File save failed");
        code = code_save;
    } else if (idle || stalled) {
        self.log("Request failed");
        code = code_failed;
    } else {
        const cef_urlrequest_status_t status = URLRequestWrapper::get_request_status(started, self.engine_wait);
        CefRefPtr<CefResponse> response = URLRequestWrapper::get_response(started, self.engine_wait);
        switch (status) {
        case UR_SUCCESS:
            code = code_done;
            out = format_output_message(client, 0, response);
            break;
        case UR_IO_PENDING:
            self.log("Something went wrong. Request is waiting for IO!");
            code = code_failed;
            break;
        case UR_CANCELED:
            self.log("Request cancelled");
            code = code_canceled;
            break;
        case UR_FAILED:
            self.log("Request failed");
            code = code_failed;
            break;
        case UR_UNKNOWN:
        default:
            self.log("unknown error");
            code = code_stopped;
            break;
        }
    }
    // Only an answered success keeps its file; any other end removes what the body left.
    if (code != code_done)
        client->abandon();
}

} // namespace callback
} // namespace browser
} // namespace zeph
