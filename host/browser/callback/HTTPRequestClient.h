#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include <boost/filesystem/path.hpp>
#include <boost/interprocess/sync/interprocess_semaphore.hpp>

#include "browser/BrowserSession.h"
#include "include/cef_urlrequest.h"

namespace zeph {
namespace browser {
namespace callback {

/// Collects one download: a status-200 body written, as it arrives, to a hidden file in the
/// download directory that takes its new random name only once the request has succeeded, and the
/// proxy credentials from the keychain. Its callbacks run on TID_FILE_USER_VISIBLE; the waiting
/// call reads the results after `done`.
class HTTPRequestClient : public CefURLRequestClient {
public:
    /// Entries of the download directory older than this are removed at the next saved download.
    static constexpr std::chrono::microseconds max_file_age{1500000000};
    /// Length of a saved file's random name.
    static constexpr unsigned file_name_length = 40;
    /// The start of the hidden name a body has while it arrives.
    static const char* const partial_prefix;

    explicit HTTPRequestClient(std::shared_ptr<BrowserSession> session);
    /// Removes a body file that was not handed over.
    ~HTTPRequestClient() override;

    /// Gives a status-200 body of a successful request its final name, removes it otherwise, then
    /// posts `done` in every case.
    void OnRequestComplete(CefRefPtr<CefURLRequest> request) override;
    /// Notes the announced body size once.
    void OnDownloadProgress(CefRefPtr<CefURLRequest> request, int64 current, int64 total) override;
    /// Writes a part of a status-200 body to its hidden file; a failed write cancels the request.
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

    /// How a body file takes its final name: the ways `move_into_place` tries, in this order.
    enum class MoveWay { rename_noreplace, link, checked_rename };
    /// Moves `from` to `to`, both in the directory `dir_fd`, without ever replacing an entry `to`:
    /// an atomic rename where the filesystem has one, else a hard link and an unlink, else a rename
    /// after a check that `to` does not exist. Starts at `first`. False with errno set (EEXIST: `to`
    /// exists). Any thread.
    static bool move_into_place(int dir_fd, const std::string& from, const std::string& to,
                                MoveWay first = MoveWay::rename_noreplace);

    /// When a body byte (or the response) last arrived, or when the client was made. Any thread.
    std::chrono::steady_clock::time_point last_activity() const;
    /// Body bytes received so far, kept or not. Any thread.
    int64_t received() const;
    /// The waiting call gives the download up (any thread): its body file is removed, now or when
    /// it is complete, also after it took its final name.
    void abandon();

    // Written on TID_FILE_USER_VISIBLE before `done` is posted, read by the waiting call after it.
    std::string saved_path;
    int64_t expected_size = -1;
    bool proxy_problem = false;
    bool file_save_failed = false;
    std::shared_ptr<BrowserSession> session;
    /// Posted once when the request has completed.
    boost::interprocess::interprocess_semaphore done{0};

private:
    // Opens the download directory, making its last component when missing; throws when it
    // cannot. TID_FILE_USER_VISIBLE, `file_mutex` held.
    void open_dir();
    // Creates the hidden body file (TID_FILE_USER_VISIBLE, `file_mutex` held); throws on failure.
    void open_partial();
    // Gives the finished body file its final name (TID_FILE_USER_VISIBLE, `file_mutex` held).
    void save_body();
    // Closes and removes the hidden body file, if any (`file_mutex` held).
    void discard_partial();
    // Marks the save failed, logs why and cancels `request` when given (TID_FILE_USER_VISIBLE).
    void save_failed(CefRefPtr<CefURLRequest> request, const std::string& why);
    void touch();

    std::atomic<std::chrono::steady_clock::rep> activity;
    std::atomic<int64_t> received_bytes{0};

    std::mutex file_mutex; // guards the members below
    int dir_fd = -1;
    int partial_fd = -1;
    std::string partial_name;  // in `dir_fd`; empty when there is no hidden file
    int keep_body = -1;        // whether the body is written: -1 not known yet, 0 no, 1 yes
    bool abandoned = false;

    IMPLEMENT_REFCOUNTING(HTTPRequestClient);
};

/// The success text: the HTTP status, "|", the MIME type, "|", the saved path. The int is unused.
std::string format_output_message(CefRefPtr<HTTPRequestClient> client, int unused, CefRefPtr<CefResponse> response);

} // namespace callback
} // namespace browser
} // namespace zeph
