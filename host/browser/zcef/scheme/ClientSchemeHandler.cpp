#include "browser/zcef/scheme/ClientSchemeHandler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "lib/log/Log.h"

namespace zeph {
namespace browser {
namespace zcef {
namespace scheme {

std::string ClientSchemeHandler::scheme = "client";
const char* const ClientSchemeHandler::path_pattern = "([A-Za-z0-9_/.-]+)";

namespace {

bool is_path_character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '/' ||
           c == '.' || c == '-';
}

} // namespace

bool ClientSchemeHandler::is_valid_path(const std::string& path) {
    // Checked by hand rather than with std::regex: a page can send a URL of any length, and the
    // library's regex engine recurses once per character.
    if (path.empty() || !std::all_of(path.begin(), path.end(), is_path_character)) {
        return false;
    }
    // No component may climb out of the working directory.
    std::size_t start = 0;
    // With `<=` the empty component after a trailing slash is visited too. For "a/.." the
    // components are "a" and then ".." at 2 to 4, which is refused; "a..b" is a single component
    // and passes.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        if (path.compare(start, end - start, "..") == 0) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool ClientSchemeHandler::chechExtension(std::string extension, std::string path) {
    // The same test as the pattern ".*\.<extension>" matched case-insensitively against the whole path.
    if (path.size() < extension.size() + 1) {
        return false;
    }
    // The size check above keeps this subtraction from wrapping. For "css" and "/a/b.CSS" the dot
    // is expected at 8 - 3 - 1 = 4, and the three letters after it are compared.
    const std::size_t dot = path.size() - extension.size() - 1;
    if (path[dot] != '.') {
        return false;
    }
    return std::equal(extension.begin(), extension.end(), path.begin() + static_cast<std::ptrdiff_t>(dot) + 1,
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

ClientSchemeHandler::~ClientSchemeHandler() {
    if (file >= 0) {
        ::close(file);
    }
}

int ClientSchemeHandler::open_regular_file(const std::string& path, std::uint64_t* size) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer, here on the engine's IO thread. The
    // type is judged on the opened file, so nothing put at the path meanwhile slips through.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        return -1;
    }
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
        ::close(descriptor);
        return -1;
    }
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags >= 0) {
        ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    }
    *size = static_cast<std::uint64_t>(info.st_size);
    return descriptor;
}

std::size_t ClientSchemeHandler::read_at(int descriptor, char* out, std::size_t count, std::uint64_t offset) {
    for (;;) {
        const ssize_t n = ::pread(descriptor, out, count, static_cast<off_t>(offset));
        if (n >= 0) {
            return static_cast<std::size_t>(n);
        }
        if (errno != EINTR) {
            return 0;
        }
    }
}

void ClientSchemeHandler::copyData(std::string* body, std::string path) {
    std::uint64_t size = 0;
    const int descriptor = open_regular_file(path, &size);
    if (descriptor < 0) {
        return;
    }
    // At most the length fstat gave: a file that grows meanwhile does not make the read endless.
    std::string content(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < content.size()) {
        const std::size_t n = read_at(descriptor, content.data() + done, content.size() - done, done);
        if (n == 0) {
            break;
        }
        done += n;
    }
    ::close(descriptor);
    content.resize(done);
    *body = std::move(content);
}

// The result depends on what the page loads the file as, not on the extension alone: a.svg is
// "image/svg+xml" as an image but "text/html" when opened as a document.
std::string ClientSchemeHandler::mime_type_for(int resource_type, const std::string& path) {
    switch (resource_type) {
    case RT_STYLESHEET:
        return chechExtension("css", path) ? "text/css" : "text/html";
    case RT_IMAGE:
        return chechExtension("svg", path) ? "image/svg+xml" : "image/*";
    case RT_FONT_RESOURCE:
        if (chechExtension("ttf", path)) {
            return "application/octet-stream";
        }
        return chechExtension("otf", path) ? "font/otf" : "text/html";
    default:
        return "text/html";
    }
}

void ClientSchemeHandler::fail(const std::string& text) {
    body = text;
    status = 400;
}

bool ClientSchemeHandler::ProcessRequest(CefRefPtr<CefRequest> request, CefRefPtr<CefCallback> callback) {
    const std::string url = request ? request->GetURL().ToString() : std::string();
    const std::size_t separator = url.find("://");
    const std::string url_scheme = separator == std::string::npos ? url : url.substr(0, separator);
    if (url_scheme != scheme) {
        return false;
    }

    // The request path keeps one slash of "://": client:///a gives //a, client://a gives /a.
    const std::size_t cut = url_scheme.size() + 2;
    const std::string path = cut < url.size() ? url.substr(cut) : std::string();

    if (!is_valid_path(path)) {
        fail("Bad path " + path + ". Valid are only " + scheme + "://" + path_pattern);
    } else {
        std::error_code error;
        const std::filesystem::path working_directory = std::filesystem::current_path(error);
        if (error) {
            // Without the working directory the path would be taken from the file system's root.
            fail("Internal sever error (maybe permission problem?)");
        } else {
            file_path = working_directory.string() + path;
            const std::filesystem::file_status file_status = std::filesystem::status(file_path, error);
            if (file_status.type() == std::filesystem::file_type::not_found) {
                fail("Requested file " + file_path + "not exists.");
            } else if (error) {
                fail("Internal sever error (maybe permission problem?)");
            } else if (file_status.type() != std::filesystem::file_type::regular ||
                       (file = open_regular_file(file_path, &file_size)) < 0) {
                // Only regular files are served (links to them too): a directory, a pipe or a
                // device is no resource, and opening one may wait or never end.
                fail("Internal sever error - could not open file (maybe permission problem?)");
            } else {
                mime_type = mime_type_for(request->GetResourceType(), file_path);
            }
        }
    }

    if (callback) {
        callback->Continue();
    }
    return true;
}

void ClientSchemeHandler::GetResponseHeaders(CefRefPtr<CefResponse> response, int64& response_length, CefString&) {
    lib::log::Log::log(lib::log::Log::INFO, "%s: Setting header", "GetResponseHeaders");
    CefResponse::HeaderMap headers;
    response->GetHeaderMap(headers);
    headers.insert(std::make_pair(CefString("Access-Control-Allow-Origin"), CefString("client://")));
    response->SetHeaderMap(headers);
    response->SetMimeType(mime_type);
    response->SetStatus(status);
    response_length = static_cast<int64>(file >= 0 ? file_size : body.size());
}

bool ClientSchemeHandler::ReadResponse(void* data_out, int bytes_to_read, int& bytes_read, CefRefPtr<CefCallback>) {
    lib::log::Log::log(lib::log::Log::INFO, "%s: Reading response", "ReadResponse");
    bytes_read = 0;
    const std::uint64_t length = file >= 0 ? file_size : body.size();
    if (read_offset >= length) {
        return false;
    }
    const std::uint64_t wanted = bytes_to_read > 0 ? static_cast<std::uint64_t>(bytes_to_read) : 0;
    std::uint64_t count = std::min<std::uint64_t>(wanted, length - read_offset);
    if (file >= 0) {
        count = read_at(file, static_cast<char*>(data_out), static_cast<std::size_t>(count), read_offset);
        if (count == 0 && wanted > 0) {
            // The file shrank or cannot be read further: the answer ends with what was read.
            file_size = read_offset;
            return false;
        }
    } else {
        std::memcpy(data_out, body.data() + read_offset, count);
    }
    read_offset += count;
    bytes_read = static_cast<int>(count);
    return true;
}

} // namespace scheme
} // namespace zcef
} // namespace browser
} // namespace zeph
