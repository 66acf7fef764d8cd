#include "browser/callback/HTTPRequestClient.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include <boost/filesystem/operations.hpp>

#include "browser/callback/HTTPRequest.h"
#include "browser/helper/Credentials.h"
#include "browser/v8/callback/ProxyCallback.h"
#include "lib/File.h"
#include "lib/Random.h"
#include "lib/log/Log.h"

namespace zeph {
namespace browser {
namespace callback {

namespace {

// lib::Random is not for two threads at once.
std::mutex random_mutex;

// Writes all of `data` to `fd`; false on a write error.
bool write_all(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace

const char* const HTTPRequestClient::partial_prefix = ".partial-";

HTTPRequestClient::HTTPRequestClient(std::shared_ptr<BrowserSession> session)
    : session(std::move(session)), activity(std::chrono::steady_clock::now().time_since_epoch().count())
{
}

HTTPRequestClient::~HTTPRequestClient()
{
    // The request object went away before the body was handed over.
    discard_partial();
    if (dir_fd >= 0)
        ::close(dir_fd);
}

void HTTPRequestClient::touch()
{
    activity.store(std::chrono::steady_clock::now().time_since_epoch().count());
}

std::chrono::steady_clock::time_point HTTPRequestClient::last_activity() const
{
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(activity.load()));
}

int64_t HTTPRequestClient::received() const
{
    return received_bytes.load();
}

void HTTPRequestClient::OnDownloadProgress(CefRefPtr<CefURLRequest>, int64 current, int64 total)
{
    (void)current;
    touch();
    // Only noted: the announcement comes from the server, the body goes to disk as it arrives.
    if (total != -1 && expected_size == -1)
        expected_size = total;
}

void HTTPRequestClient::OnDownloadData(CefRefPtr<CefURLRequest> request, const void* data, size_t data_length)
{
    touch();
    received_bytes.fetch_add(static_cast<int64_t>(data_length));
    std::string failure;
    {
        std::lock_guard<std::mutex> lock(file_mutex);
        if (keep_body < 0) {
            // Only a status-200 body is kept; the response is known before its first byte.
            CefRefPtr<CefResponse> response = request ? request->GetResponse() : nullptr;
            keep_body = !abandoned && response && response->GetStatus() == 200 ? 1 : 0;
        }
        if (keep_body != 1 || file_save_failed || abandoned)
            return;
        try {
            if (partial_fd < 0)
                open_partial();
            if (!write_all(partial_fd, static_cast<const char*>(data), data_length))
                throw std::runtime_error("cannot write " + partial_name + ": " + std::strerror(errno));
        } catch (const std::exception& e) {
            discard_partial();
            failure = e.what();
        }
    }
    if (!failure.empty())
        save_failed(request, failure);
}

void HTTPRequestClient::save_failed(CefRefPtr<CefURLRequest> request, const std::string& why)
{
    file_save_failed = true;
    lib::log::Log::log(lib::log::Log::ERROR, "%s: Cannot save downloaded HTTP body to the file! %s",
                       "OnRequestComplete", why.c_str());
    // Nothing more of the body can be kept: the rest is not fetched (nothing for a completed one).
    if (request)
        request->Cancel();
}

bool HTTPRequestClient::GetAuthCredentials(bool isProxy, const CefString&, int, const CefString&, const CefString&,
                                           CefRefPtr<CefAuthCallback> callback)
{
    if (!isProxy)
        return false;
    std::string user;
    std::string password;
    if (helper::Credentials::read(v8::callback::ProxyCallback::credentials_service, user, password)) {
        callback->Continue(user, password);
        return true;
    }
    proxy_problem = true;
    return false;
}

void HTTPRequestClient::remove_old_files(const boost::filesystem::path& dir)
{
    const auto now = std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
    lib::File::remove_files_older_than(dir, now - max_file_age);
}

std::string HTTPRequestClient::generate_file_name()
{
    std::lock_guard<std::mutex> lock(random_mutex);
    return lib::Random::string(file_name_length);
}

boost::filesystem::path HTTPRequestClient::download_dir(const BrowserSession& session)
{
    return boost::filesystem::path(session.config.cache_path) / HTTPRequest::name_string;
}

bool HTTPRequestClient::move_into_place(int dir_fd, const std::string& from, const std::string& to, MoveWay first)
{
    switch (first) {
    case MoveWay::rename_noreplace:
        if (::renameat2(dir_fd, from.c_str(), dir_fd, to.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        // EINVAL or ENOSYS: this filesystem (or kernel) has no such rename.
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        // fall through
    case MoveWay::link:
        if (::linkat(dir_fd, from.c_str(), dir_fd, to.c_str(), 0) == 0) {
            ::unlinkat(dir_fd, from.c_str(), 0);
            return true;
        }
        // A filesystem without hard links answers EPERM or EOPNOTSUPP.
        if (errno != EPERM && errno != EOPNOTSUPP)
            return false;
        // fall through
    case MoveWay::checked_rename:
        break;
    }
    // Not atomic: another writer could take the name between the check and the rename, but the
    // name is 40 fresh random characters.
    struct stat existing {};
    if (::fstatat(dir_fd, to.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    if (errno != ENOENT)
        return false;
    return ::renameat(dir_fd, from.c_str(), dir_fd, to.c_str()) == 0;
}

void HTTPRequestClient::open_dir()
{
    if (dir_fd >= 0)
        return;
    const boost::filesystem::path dir = download_dir(*session);
    boost::system::error_code error;
    if (!boost::filesystem::is_directory(dir, error)) {
        // Only the last component is made: the cache path itself must exist.
        boost::filesystem::create_directory(dir, error);
        if (error)
            throw std::runtime_error("cannot create " + dir.string() + ": " + error.message());
    }
    dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0)
        throw std::runtime_error("cannot open " + dir.string() + ": " + std::strerror(errno));
}

void HTTPRequestClient::open_partial()
{
    open_dir();
    // A random name that no entry has; O_EXCL makes the check and the creation one step, and
    // O_NOFOLLOW keeps a planted link from sending the body elsewhere.
    for (;;) {
        const std::string name = partial_prefix + generate_file_name();
        partial_fd = ::openat(dir_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (partial_fd >= 0) {
            partial_name = name;
            return;
        }
        if (errno != EEXIST)
            throw std::runtime_error("cannot create a file in " + download_dir(*session).string() + ": " +
                                     std::strerror(errno));
    }
}

void HTTPRequestClient::discard_partial()
{
    if (partial_fd >= 0) {
        ::close(partial_fd);
        partial_fd = -1;
    }
    if (!partial_name.empty()) {
        ::unlinkat(dir_fd, partial_name.c_str(), 0);
        partial_name.clear();
    }
}

void HTTPRequestClient::save_body()
{
    // The clean-up goes by the time of the last write: a body still being written by another
    // download was written within its last stall window, far less than the age removed here.
    remove_old_files(download_dir(*session));
    open_dir();
    if (partial_name.empty())
        return; // an empty body: no file
    // A failure on close alone still counts as saved.
    ::close(partial_fd);
    partial_fd = -1;
    for (;;) {
        const std::string name = generate_file_name();
        if (move_into_place(dir_fd, partial_name, name)) {
            partial_name.clear();
            saved_path = (download_dir(*session) / name).string();
            return;
        }
        if (errno != EEXIST)
            throw std::runtime_error("cannot name " + partial_name + ": " + std::strerror(errno));
    }
}

void HTTPRequestClient::abandon()
{
    std::lock_guard<std::mutex> lock(file_mutex);
    abandoned = true;
    discard_partial();
    if (!saved_path.empty()) {
        ::unlink(saved_path.c_str());
        saved_path.clear();
    }
}

void HTTPRequestClient::OnRequestComplete(CefRefPtr<CefURLRequest> request)
{
    CefRefPtr<CefResponse> response = request ? request->GetResponse() : nullptr;
    // Only a whole body is kept: a cancelled or broken transfer leaves no partial file behind.
    const bool whole = request && request->GetRequestStatus() == UR_SUCCESS;
    {
        std::lock_guard<std::mutex> lock(file_mutex);
        if (whole && response && response->GetStatus() == 200 && !file_save_failed && !abandoned) {
            try {
                save_body();
            } catch (const std::exception& e) {
                save_failed(nullptr, e.what());
            }
        }
        discard_partial();
    }
    done.post();
}

std::string format_output_message(CefRefPtr<HTTPRequestClient> client, int, CefRefPtr<CefResponse> response)
{
    const std::string status = response ? std::to_string(response->GetStatus()) : std::string("0");
    const std::string mime_type = response ? response->GetMimeType().ToString() : std::string();
    return status + HTTPRequest::arg_delimiter + mime_type + HTTPRequest::arg_delimiter +
           (client ? client->saved_path : std::string());
}

} // namespace callback
} // namespace browser
} // namespace zeph
