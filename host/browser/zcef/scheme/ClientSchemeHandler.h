#pragma once

#include <cstdint>
#include <string>

#include "include/cef_resource_handler.h"

namespace zeph {
namespace browser {
namespace zcef {
namespace scheme {

/// Answers one "client" request with a regular file below the working directory, read in pieces
/// as CEF asks for them, or with an error text (status 400). Made per request by the factory; CEF
/// calls it on its IO thread only.
class ClientSchemeHandler : public CefResourceHandler {
public:
    /// The scheme name, "client".
    static std::string scheme;
    /// The request-path pattern that the error text names.
    static const char* const path_pattern;

    /// A handler in its initial state: status 200, "text/html", empty body.
    ClientSchemeHandler() = default;
    /// Closes the file.
    ~ClientSchemeHandler() override;
    ClientSchemeHandler(const ClientSchemeHandler&) = delete;
    ClientSchemeHandler& operator=(const ClientSchemeHandler&) = delete;

    /// Prepares the answer (file opened, or error text), then continues `callback`. False only
    /// when the URL's scheme is not "client" (CEF cancels the request). Never waits: only a
    /// regular file (or a link to one) is opened, so a pipe or device at the path is refused.
    bool ProcessRequest(CefRefPtr<CefRequest> request, CefRefPtr<CefCallback> callback) override;
    /// Status, MIME type, length and the "Access-Control-Allow-Origin" header; `redirectUrl` stays.
    void GetResponseHeaders(CefRefPtr<CefResponse> response, int64& response_length,
                            CefString& redirectUrl) override;
    /// Copies the next part of the body (read from the file now); false once it is exhausted, or
    /// when the file can be read no further (the answer then ends with what was read). Never
    /// waits for a writer.
    bool ReadResponse(void* data_out, int bytes_to_read, int& bytes_read, CefRefPtr<CefCallback> callback) override;

    /// True when `path` ends in "." and `extension`, letters compared without regard to case.
    static bool chechExtension(std::string extension, std::string path);
    /// Replaces `*body` with the whole file `path` (binary), as long as fstat gave it when it was
    /// opened; leaves it when `path` names no regular file that can be opened.
    static void copyData(std::string* body, std::string path);

    /// The status chosen by ProcessRequest.
    int get_status() const { return status; }
    /// The MIME type chosen by ProcessRequest.
    const std::string& get_mime_type() const { return mime_type; }
    /// The file that the request names (empty until the path has been accepted).
    const std::string& get_file_path() const { return file_path; }
    /// The error text of a 400 answer (a file's bytes are read only by ReadResponse).
    const std::string& get_body() const { return body; }

private:
    /// True when `path` is one or more of [A-Za-z0-9_/.-] and has no ".." component.
    static bool is_valid_path(const std::string& path);
    /// The MIME type of a file for the request's resource type.
    static std::string mime_type_for(int resource_type, const std::string& path);
    /// Sets a 400 answer with `text`.
    void fail(const std::string& text);
    /// The descriptor of `path` opened for reading when it is a regular file, its size in
    /// `*size`; -1 otherwise. Never waits for a FIFO's writer.
    static int open_regular_file(const std::string& path, std::uint64_t* size);
    /// Reads up to `count` bytes at `offset` of `descriptor`; the count read, 0 at the end or on
    /// an error.
    static std::size_t read_at(int descriptor, char* out, std::size_t count, std::uint64_t offset);

    // The served file (-1 for an error answer), and its length when it was opened: the answer
    // ends there even if the file grows.
    int file = -1;
    std::uint64_t file_size = 0;
    std::uint64_t read_offset = 0;
    int status = 200;
    std::string mime_type = "text/html";
    std::string file_path;
    std::string body;

    IMPLEMENT_REFCOUNTING(ClientSchemeHandler);
};

} // namespace scheme
} // namespace zcef
} // namespace browser
} // namespace zeph
