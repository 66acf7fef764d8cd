#include "browser/callback/HTTPRequestClient.h"

#include <fcntl.h>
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

HTTPRequestClient::HTTPRequestClient(std::shared_ptr<BrowserSession> session)
    : session(std::move(session)), activity(std::chrono::steady_clock::now().time_since_epoch().count())
{
}

void HTTPRequestClient::touch()
{
    activity.store(std::chrono::steady_clock::now().time_since_epoch().count());
}

std::chrono::steady_clock::time_point HTTPRequestClient::last_activity() const
{
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(activity.load()));
}

void HTTPRequestClient::OnDownloadProgress(CefRefPtr<CefURLRequest>, int64 current, int64 total)
{
    (void)current;
    touch();
    if (total != -1 && expected_size == -1) {
        expected_size = total;
        // The announcement comes from the server: reserve only what is plausible up front, the
        // body grows past it as bytes really arrive.
        constexpr int64_t reserve_limit = 64 * 1024 * 1024;
        if (total > 0)
            body.reserve(static_cast<size_t>(total < reserve_limit ? total : reserve_limit));
    }
}

void HTTPRequestClient::OnDownloadData(CefRefPtr<CefURLRequest>, const void* data, size_t data_length)
{
    touch();
    const char* bytes = static_cast<const char*>(data);
    body.insert(body.end(), bytes, bytes + data_length);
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

void HTTPRequestClient::save_body()
{
    const boost::filesystem::path dir = download_dir(*session);
    remove_old_files(dir);

    boost::system::error_code error;
    if (!boost::filesystem::is_directory(dir, error)) {
        // Only the last component is made: the cache path itself must exist.
        boost::filesystem::create_directory(dir, error);
        if (error)
            throw std::runtime_error("cannot create " + dir.string() + ": " + error.message());
    }
    if (body.empty())
        return;

    // A random name that no entry has; O_EXCL makes the check and the creation one step, and
    // O_NOFOLLOW keeps a planted link from sending the body elsewhere.
    for (;;) {
        const boost::filesystem::path file = dir / generate_file_name();
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            file_save_failed = true;
            return;
        }
        const bool written = write_all(fd, body.data(), body.size());
        // A failure on close alone still counts as saved.
        ::close(fd);
        if (!written) {
            ::unlink(file.c_str());
            throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(errno));
        }
        saved_path = file.string();
        return;
    }
}

void HTTPRequestClient::OnRequestComplete(CefRefPtr<CefURLRequest> request)
{
    CefRefPtr<CefResponse> response = request ? request->GetResponse() : nullptr;
    // Only a whole body is saved: a cancelled or broken transfer leaves no partial file behind.
    const bool whole = request && request->GetRequestStatus() == UR_SUCCESS;
    if (whole && response && response->GetStatus() == 200) {
        try {
            save_body();
        } catch (const std::exception& e) {
            file_save_failed = true;
            lib::log::Log::log(lib::log::Log::ERROR, "%s: Cannot save downloaded HTTP body to the file! %s",
                               "OnRequestComplete", e.what());
        }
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
