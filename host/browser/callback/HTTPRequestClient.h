#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>
#include <boost/interprocess/sync/interprocess_semaphore.hpp>

#include "browser/BrowserSession.h"
#include "include/cef_urlrequest.h"

namespace zeph {
namespace browser {
namespace callback {

/// Collects one download: its body, a status-200 body saved to a new file below the download
/// directory, and the proxy credentials from the keychain. Its callbacks run on
/// TID_FILE_USER_VISIBLE; the waiting call reads the results after `done`.
class HTTPRequestClient : public CefURLRequestClient {
public:
    /// Entries of the download directory older than this are removed at the next saved download.
    static constexpr std::chrono::microseconds max_file_age{1500000000};
    /// Length of a saved file's random name.
    static constexpr unsigned file_name_length = 40;

    explicit HTTPRequestClient(std::shared_ptr<BrowserSession> session);

    /// Saves a status-200 body, then posts `done` in every case.
    void OnRequestComplete(CefRefPtr<CefURLRequest> request) override;
    /// Reserves the announced body size once.
    void OnDownloadProgress(CefRefPtr<CefURLRequest> request, int64 current, int64 total) override;
    /// Appends a part of the body.
    void OnDownloadData(CefRefPtr<CefURLRequest> request, const void* data, size_t data_length) override;
    /// Answers a proxy's challenge from the keychain item; declines a server's.
    bool GetAuthCredentials(bool isProxy, const CefString& host, int port, const CefString& realm,
                            const CefString& scheme, CefRefPtr<CefAuthCallback> callback) override;

    /// Removes the entries of `dir` last written more than 25 minutes ago.
    static void remove_old_files(const boost::filesystem::path& dir);
    /// 40 random characters from 0-9, A-Z and a-z. Any thread.
    static std::string generate_file_name();

    /// The directory that downloads of `session` are saved in.
    static boost::filesystem::path download_dir(const BrowserSession& session);

    /// When a body byte (or the response) last arrived, or when the client was made. Any thread.
    std::chrono::steady_clock::time_point last_activity() const;

    // Written on TID_FILE_USER_VISIBLE before `done` is posted, read by the waiting call after it.
    std::string saved_path;
    int64_t expected_size = -1;
    std::vector<char> body;
    bool proxy_problem = false;
    bool file_save_failed = false;
    std::shared_ptr<BrowserSession> session;
    /// Posted once when the request has completed.
    boost::interprocess::interprocess_semaphore done{0};

private:
    // Saves `body` below the download directory (TID_FILE_USER_VISIBLE).
    void save_body();
    void touch();

    std::atomic<std::chrono::steady_clock::rep> activity;

    IMPLEMENT_REFCOUNTING(HTTPRequestClient);
};

/// The success text: the HTTP status, "|", the MIME type, "|", the saved path. The int is unused.
std::string format_output_message(CefRefPtr<HTTPRequestClient> client, int unused, CefRefPtr<CefResponse> response);

} // namespace callback
} // namespace browser
} // namespace zeph
