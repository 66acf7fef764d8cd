// The "client" scheme handler called directly: paths, statuses, MIME types and headers, chunked
// reads, refused paths, files that are no regular files, and URLs from pages that are malformed,
// huge or not ASCII.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "Doubles.h"
#include "browser/zcef/scheme/ClientSchemeHandler.h"
#include "browser/zcef/scheme/ClientSchemeHandlerFactory.h"

namespace host_browser_test {
namespace {

namespace fs = std::filesystem;
using zeph::browser::zcef::scheme::ClientSchemeHandler;
using zeph::browser::zcef::scheme::ClientSchemeHandlerFactory;

// The handler is driven in the engine's order: ProcessRequest settles path and status,
// GetResponseHeaders reports status, type and length, and ReadResponse hands out the body until it
// returns false. Paths are resolved against the current working directory, so the fixture builds a
// temporary tree, makes it current and later puts the old directory back. Refusal has two forms: a
// URL of another scheme is not accepted at all, while a bad path or an unreadable file is accepted
// and answered with status 400 and a text. Requests that might block or need another user run in a
// child process, which returns its answers as one string.
void write_file(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    // An existing file is truncated, which the test of changing files uses to put its ten bytes
    // back. The temporary stream closes at the end of the statement, so the content is written
    // before the function returns.
    std::ofstream(path, std::ios::binary) << content;
}

/// A working directory of its own with the program's resource files, and a file beside it
/// (outside it) that no request may reach.
class SchemeHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so this must be a writable array and not a pointer
        // to a literal.
        char name[] = "/tmp/tavrin-scheme-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root = name;
        work = root / "work";
        // A sibling of the working directory, so "../secret.txt" would reach it. Its text is what
        // the failure test searches the bodies for.
        write_file(root / "secret.txt", "outside");
        write_file(work / "resources/pages/error/no_connection.html", "<html>no connection</html>");
        write_file(work / "resources/pages/proxy.html", "<html>proxy</html>");
        write_file(work / "resources/style.css", "body{}");
        write_file(work / "resources/style.txt", "body{}");
        write_file(work / "resources/x.SVG", "<svg/>");
        // The explicit length of 6 keeps the zero byte and the one after it; as a plain C string
        // the content would end after "PNG".
        write_file(work / "resources/a.png", std::string("\x89PNG\0\1", 6));
        write_file(work / "resources/f.woff", "woff");
        write_file(work / "resources/f.ttf", "ttf");
        write_file(work / "resources/F.OTF", "otf");
        write_file(work / "resources/script.js", "var a = 1;");
        write_file(work / "resources/..hidden.txt", "dots");
        write_file(work / "resources/empty.txt", "");
        // The current directory belongs to the whole process, so it is remembered before the
        // change for TearDown to restore.
        saved = fs::current_path();
        fs::current_path(work);
    }
    void TearDown() override {
        // Leave the tree before deleting it, or the next test would start in a directory that no
        // longer exists.
        fs::current_path(saved);
        std::error_code ignored;
        // Only the permission test makes this directory, and it takes all rights away. They are
        // given back here in case that test ended early, since remove_all could not list the
        // directory without them. Elsewhere the path is absent and the error is ignored.
        fs::permissions(work / "resources/closed", fs::perms::owner_all, ignored);
        fs::remove_all(root, ignored);
    }

    /// The handler after ProcessRequest of `url`; `accepted` is its result.
    CefRefPtr<ClientSchemeHandler> process(const std::string& url, cef_resource_type_t type, bool* accepted,
                                           int* continued) {
        CefRefPtr<ClientSchemeHandler> handler = new ClientSchemeHandler();
        // Counts how often the handler calls Continue: once for an accepted request, not at all
        // for a refused one.
        CefRefPtr<FakeCallback> callback = new FakeCallback();
        *accepted = handler->ProcessRequest(new FakeRequest(url, type), callback);
        *continued = callback->continued;
        return handler;
    }

    /// The whole body as ReadResponse hands it out in pieces of `chunk`; `calls` counts the calls.
    static std::string drain(CefRefPtr<ClientSchemeHandler> handler, int chunk, int* calls) {
        std::string out;
        std::vector<char> buffer(static_cast<size_t>(chunk));
        // Starts at -1 so that a ReadResponse that does not set the count fails the checks below.
        int read = -1;
        *calls = 0;
        // The cap ends the loop for a handler that never reports the end. It is far above real
        // need: 300000 bytes in pieces of 7 take 42859 calls.
        while (*calls < 10000000) {
            ++*calls;
            bool more = handler->ReadResponse(buffer.data(), chunk, read, nullptr);
            // The end is false together with a count of zero. That last call is counted as well,
            // so a body of n pieces gives n + 1 calls.
            if (!more) {
                EXPECT_EQ(read, 0);
                break;
            }
            // True with zero bytes would mean that data follows later through the callback, which
            // is null here, so each true must bring bytes.
            EXPECT_GT(read, 0);
            EXPECT_LE(read, chunk);
            out.append(buffer.data(), static_cast<size_t>(read));
        }
        return out;
    }

    std::string cwd() const { return work.string(); }

    fs::path root, work, saved;
};

TEST_F(SchemeHandlerTest, FilesAreServedWithTheirStatusTypeHeaderAndBody) {
    struct Case {
        std::string url;
        cef_resource_type_t type;
        std::string mime;
        std::string file;  // path after the working directory
        std::string body;
    };
    const std::vector<Case> cases = {
        {"client:///resources/pages/error/no_connection.html", RT_MAIN_FRAME, "text/html",
         "//resources/pages/error/no_connection.html", "<html>no connection</html>"},
        {"client://resources/pages/proxy.html", RT_MAIN_FRAME, "text/html", "/resources/pages/proxy.html",
         "<html>proxy</html>"},
        {"client:///resources/style.css", RT_STYLESHEET, "text/css", "//resources/style.css", "body{}"},
        {"client:///resources/style.txt", RT_STYLESHEET, "text/html", "//resources/style.txt", "body{}"},
        {"client:///resources/x.SVG", RT_IMAGE, "image/svg+xml", "//resources/x.SVG", "<svg/>"},
        {"client:///resources/a.png", RT_IMAGE, "image/*", "//resources/a.png", std::string("\x89PNG\0\1", 6)},
        {"client:///resources/f.woff", RT_FONT_RESOURCE, "text/html", "//resources/f.woff", "woff"},
        {"client:///resources/f.ttf", RT_FONT_RESOURCE, "application/octet-stream", "//resources/f.ttf", "ttf"},
        {"client:///resources/F.OTF", RT_FONT_RESOURCE, "font/otf", "//resources/F.OTF", "otf"},
        {"client:///resources/script.js", RT_SCRIPT, "text/html", "//resources/script.js", "var a = 1;"},
        {"client:///resources/style.css", RT_XHR, "text/html", "//resources/style.css", "body{}"},
        {"client:///resources/a.png", RT_SUB_FRAME, "text/html", "//resources/a.png", std::string("\x89PNG\0\1", 6)},
        // Only a whole ".." component is refused; a name that begins with two dots is a file.
        {"client:///resources/..hidden.txt", RT_MAIN_FRAME, "text/html", "//resources/..hidden.txt", "dots"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        bool accepted = false;
        int continued = 0;
        CefRefPtr<ClientSchemeHandler> handler = process(c.url, c.type, &accepted, &continued);
        EXPECT_TRUE(accepted);
        EXPECT_EQ(continued, 1);
        EXPECT_EQ(handler->get_file_path(), cwd() + c.file);

        CefRefPtr<FakeResponse> response = new FakeResponse();
        // No real length is negative, so a handler that leaves the argument alone is noticed.
        int64 length = -7;
        // A changed redirect URL would send the engine elsewhere, so the handler must not touch
        // this argument.
        CefString redirect("unchanged");
        handler->GetResponseHeaders(response, length, redirect);
        EXPECT_EQ(response->status, 200);
        EXPECT_EQ(response->mime_type.ToString(), c.mime);
        EXPECT_EQ(response->GetHeaderByName("Access-Control-Allow-Origin").ToString(), "client://");
        // This header comes with the fake response. Finding it afterwards shows that the handler
        // adds its own header without replacing those already there.
        EXPECT_EQ(response->GetHeaderByName("X-Before").ToString(), "kept");
        EXPECT_EQ(redirect.ToString(), "unchanged");
        // The announced length has to agree with the bytes that drain collects below.
        EXPECT_EQ(length, static_cast<int64>(c.body.size()));
        int calls = 0;
        EXPECT_EQ(drain(handler, 4096, &calls), c.body);
    }
}

TEST_F(SchemeHandlerTest, FailuresAnswer400WithTheirTextAndTheHeader) {
    // The pattern is part of the compared text, so a change to the allowed characters has to be
    // made here too.
    const std::string bad_tail = ". Valid are only client://([A-Za-z0-9_/.-]+)";
    struct Case {
        std::string url;
        std::string body;
    };
    // Percent escapes are not decoded: "%2e%2e" stays as it is and is refused because % is not an
    // allowed character. "/resources/../../secret.txt" has only allowed characters and is refused
    // for its ".." components instead. The bare "client" passes the scheme test with an empty
    // path, so nothing stands between "Bad path " and the tail.
    const std::vector<Case> cases = {
        {"client:///missing.html", "Requested file " + cwd() + "//missing.html" + "not exists."},
        {"client:///resources/nothing/x.css", "Requested file " + cwd() + "//resources/nothing/x.css" + "not exists."},
        {"client:///a%20b.html", "Bad path //a%20b.html" + bad_tail},
        {"client:///a b.html", "Bad path //a b.html" + bad_tail},
        {"client:///resources/pages/proxy.html?x=1", "Bad path //resources/pages/proxy.html?x=1" + bad_tail},
        {"client:///resources/pages/proxy.html#top", "Bad path //resources/pages/proxy.html#top" + bad_tail},
        // Ways out of the working directory: none reaches ../secret.txt.
        {"client:///../secret.txt", "Bad path //../secret.txt" + bad_tail},
        {"client://../secret.txt", "Bad path /../secret.txt" + bad_tail},
        {"client:///resources/../../secret.txt", "Bad path //resources/../../secret.txt" + bad_tail},
        {"client:///resources/..", "Bad path //resources/.." + bad_tail},
        {"client:///%2e%2e/secret.txt", "Bad path //%2e%2e/secret.txt" + bad_tail},
        {"client:///%2E%2E%2Fsecret.txt", "Bad path //%2E%2E%2Fsecret.txt" + bad_tail},
        {"client:///..%2fsecret.txt", "Bad path //..%2fsecret.txt" + bad_tail},
        // Texts that pages may send: not ASCII, astral, nothing after the scheme.
        {"client:///\xC3\xA4.html", "Bad path //\xC3\xA4.html" + bad_tail},
        {"client:///\xF0\x9F\x98\x80.html", "Bad path //\xF0\x9F\x98\x80.html" + bad_tail},
        {"client", "Bad path " + bad_tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        bool accepted = false;
        int continued = 0;
        CefRefPtr<ClientSchemeHandler> handler = process(c.url, RT_MAIN_FRAME, &accepted, &continued);
        EXPECT_TRUE(accepted);
        EXPECT_EQ(continued, 1);
        CefRefPtr<FakeResponse> response = new FakeResponse();
        int64 length = 0;
        CefString redirect;
        handler->GetResponseHeaders(response, length, redirect);
        EXPECT_EQ(response->status, 400);
        EXPECT_EQ(response->mime_type.ToString(), "text/html");
        EXPECT_EQ(response->GetHeaderByName("Access-Control-Allow-Origin").ToString(), "client://");
        int calls = 0;
        const std::string body = drain(handler, 100, &calls);
        EXPECT_EQ(body, c.body);
        EXPECT_EQ(length, static_cast<int64>(c.body.size()));
        // Should the exact comparison above fail, this tells whether the content of the file
        // outside was served.
        EXPECT_EQ(body.find("outside"), std::string::npos);
    }
}

TEST_F(SchemeHandlerTest, OtherSchemesAreCancelledWithoutAnAnswer) {
    // The text before "://" must be exactly "client", in lower case. Where "://" is missing the
    // whole text is compared, so "client:/x" is refused here although the bare "client" is
    // accepted in the test above.
    for (const std::string url : {"http://host/resources/style.css", "CLIENT:///resources/style.css",
                                  "clients:///resources/style.css", "file:///etc/passwd", "", "://x", "client:/x"}) {
        SCOPED_TRACE(url);
        bool accepted = true;
        int continued = -1;
        CefRefPtr<ClientSchemeHandler> handler = process(url, RT_MAIN_FRAME, &accepted, &continued);
        EXPECT_FALSE(accepted);
        // Returning false already cancels the request, so Continue must not be called as well.
        EXPECT_EQ(continued, 0);
        EXPECT_TRUE(handler->get_file_path().empty());
    }
    CefRefPtr<ClientSchemeHandler> handler = new ClientSchemeHandler();
    // A null request is refused in the same way and not dereferenced.
    EXPECT_FALSE(handler->ProcessRequest(nullptr, new FakeCallback()));
}

TEST_F(SchemeHandlerTest, LargeBodiesArriveInOrderOverManyReads) {
    std::string big;
    // The term i / 256 shifts each block of 256 bytes by one against the block before: byte 0 is 0
    // and byte 256 is 1. Neighbouring blocks therefore differ, and a repeated or swapped piece
    // shows up.
    for (int i = 0; i < 300000; ++i) big.push_back(static_cast<char>((i * 7 + i / 256) & 0xFF));
    write_file(work / "resources/big.bin", big);
    // The sizes cover a short last piece (7 and 4096), an exact division (1000), a last piece of
    // one byte (299999), the whole body in one read, and a buffer larger than the body.
    for (int chunk : {7, 1000, 4096, 299999, 300000, 1 << 20}) {
        SCOPED_TRACE(chunk);
        bool accepted = false;
        int continued = 0;
        CefRefPtr<ClientSchemeHandler> handler = process("client:///resources/big.bin", RT_SUB_RESOURCE, &accepted,
                                                         &continued);
        ASSERT_TRUE(accepted);
        int calls = 0;
        // Compared as a whole without printing 300 kB on a mismatch.
        ASSERT_TRUE(drain(handler, chunk, &calls) == big);
        // Division rounded up, plus the final call that returns false. For 4096 that is (300000 +
        // 4095) / 4096 = 74, so 75 calls; for 1000 it is 300 + 1. Equality means that each read
        // but the last fills the buffer.
        EXPECT_EQ(calls, static_cast<int>((big.size() + chunk - 1) / chunk) + 1);
        // Once exhausted, it stays exhausted.
        char byte = 0;
        // Starts at 5 so that the zero below must have been written by the handler.
        int read = 5;
        EXPECT_FALSE(handler->ReadResponse(&byte, 1, read, nullptr));
        EXPECT_EQ(read, 0);
    }
}

TEST_F(SchemeHandlerTest, EmptyFileEndsAtTheFirstRead) {
    bool accepted = false;
    int continued = 0;
    CefRefPtr<ClientSchemeHandler> handler = process("client:///resources/empty.txt", RT_MAIN_FRAME, &accepted,
                                                     &continued);
    CefRefPtr<FakeResponse> response = new FakeResponse();
    // To the engine -1 means an unknown length, so an empty file must be reported as exactly 0.
    int64 length = -1;
    CefString redirect;
    handler->GetResponseHeaders(response, length, redirect);
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(length, 0);
    char byte = 0;
    int read = 9;
    EXPECT_FALSE(handler->ReadResponse(&byte, 1, read, nullptr));
    EXPECT_EQ(read, 0);
}

TEST_F(SchemeHandlerTest, HugeUrlsFromPagesAnswerWithoutCrashing) {
    const std::string long_name(1 << 20, 'a');
    // The first name has only allowed characters, so its refusal has to come from the file lookup,
    // while the added % already breaks the path rule. The last URL has one component of 524288
    // dots, which is not the ".." component.
    for (const std::string& url : {"client:///" + long_name, "client:///" + long_name + "%",
                                   "client:///" + std::string(1 << 20, '/'),
                                   "client:///" + std::string(1 << 19, '.') + "/x"}) {
        bool accepted = false;
        int continued = 0;
        CefRefPtr<ClientSchemeHandler> handler = process(url, RT_MAIN_FRAME, &accepted, &continued);
        EXPECT_TRUE(accepted);
        EXPECT_EQ(handler->get_status(), 400);
        EXPECT_FALSE(handler->get_body().empty());
    }
}

/// "<status> <body>" of `url`'s whole answer, read in pieces of `chunk`.
std::string answer_of(const std::string& url, int chunk = 4096) {
    // There are no gtest checks in here, because this also runs inside run_in_child, from which
    // only the returned string comes back. Failures have to show in the text.
    CefRefPtr<ClientSchemeHandler> handler = new ClientSchemeHandler();
    if (!handler->ProcessRequest(new FakeRequest(url, RT_SUB_RESOURCE), new FakeCallback())) return "refused";
    CefRefPtr<FakeResponse> response = new FakeResponse();
    int64 length = 0;
    CefString redirect;
    handler->GetResponseHeaders(response, length, redirect);
    std::string body;
    std::vector<char> buffer(static_cast<size_t>(chunk));
    int read = 0;
    // Bounded: a body past 1 MiB is no file of this test.
    while (body.size() <= (1u << 20) && handler->ReadResponse(buffer.data(), chunk, read, nullptr))
        body.append(buffer.data(), static_cast<size_t>(read));
    // A served style.css gives "200 body{}". Answers begin with a number, so none can be mistaken
    // for "refused".
    return std::to_string(response->status) + " " + body;
}

TEST_F(SchemeHandlerTest, OnlyRegularFilesAreServedAndNoneWaits) {
    const std::string no_file = "400 Internal sever error - could not open file (maybe permission problem?)";
    // A plain open of a pipe for reading waits until someone opens it for writing, and nobody does
    // here.
    ASSERT_EQ(mkfifo((work / "resources/pipe.js").c_str(), 0600), 0);
    fs::create_symlink(work / "resources/pipe.js", work / "resources/to_pipe.js");
    // Reading this device never reaches an end, so a handler that reads until end of file would
    // not return.
    fs::create_symlink("/dev/zero", work / "resources/zero.bin");
    // A relative target is resolved from the link's own directory, so this names
    // resources/style.css.
    fs::create_symlink("style.css", work / "resources/to_style.css");
    fs::create_symlink("pages", work / "resources/to_pages");
    fs::create_symlink("absent.txt", work / "resources/dangling.txt");
    struct Case {
        const char* url;
        std::string answer;
    };
    // What a link leads to decides: links to a regular file, or through a directory to one, are
    // served, while the pipe, the device and the directory itself get the same text. A dangling
    // link counts as a missing file.
    const std::vector<Case> cases = {
        {"client:///resources/pipe.js", no_file},
        {"client:///resources/to_pipe.js", no_file},
        {"client:///resources/zero.bin", no_file},
        {"client:///resources/pages", no_file},
        {"client:///resources/to_pages/proxy.html", "200 <html>proxy</html>"},
        {"client:///resources/to_style.css", "200 body{}"},
        {"client:///resources/dangling.txt", "400 Requested file " + cwd() + "//resources/dangling.txtnot exists."},
    };
    // In a child with a bounded wait: a handler that waits for the pipe's writer, or reads the
    // device without end, fails the test instead of hanging it.
    const std::string answers = tavrin::test::run_in_child([&cases] {
        std::string all;
        for (const Case& c : cases) all += answer_of(c.url) + "\n";
        return all;
    });
    std::string expected;
    // Joined in table order, one line per case, to match the string built in the child.
    for (const Case& c : cases) expected += c.answer + "\n";
    EXPECT_EQ(answers, expected);
}

TEST_F(SchemeHandlerTest, AFileThatGrowsOrShrinksEndsAtWhatWasThereOrWhatIsLeft) {
    write_file(work / "resources/changing.txt", "0123456789");
    for (const std::string change : {"grows", "shrinks"}) {
        SCOPED_TRACE(change);
        bool accepted = false;
        int continued = 0;
        CefRefPtr<ClientSchemeHandler> handler = process("client:///resources/changing.txt", RT_SUB_RESOURCE,
                                                         &accepted, &continued);
        CefRefPtr<FakeResponse> response = new FakeResponse();
        int64 length = 0;
        CefString redirect;
        handler->GetResponseHeaders(response, length, redirect);
        EXPECT_EQ(length, 10);
        // The change falls between the headers and the first read, when a length of 10 has already
        // been announced.
        if (change == "grows")
            std::ofstream(work / "resources/changing.txt", std::ios::binary | std::ios::app) << "more";
        else
            fs::resize_file(work / "resources/changing.txt", 4);
        int calls = 0;
        // In pieces of 3, the grown file arrives as 3 + 3 + 3 + 1 bytes and the added "more" is
        // held back, as it would exceed the announced length. The shrunken file gives 3 + 1 bytes
        // and then ends normally.
        EXPECT_EQ(drain(handler, 3, &calls), change == "grows" ? "0123456789" : "0123");
        // Puts the ten bytes back, so that the second pass starts from the same file as the first.
        write_file(work / "resources/changing.txt", "0123456789");
    }
}

TEST_F(SchemeHandlerTest, PermissionProblemsAnswerTheirTexts) {
    // Root reads every file: as root the requests are made by a child that is the user "nobody".
    const bool as_root = geteuid() == 0;
    // The value -1 has two uses: without root it is handed on to run_in_child in place of a user,
    // and with root it means that the lookup found nobody. That is why the skip below tests
    // as_root too.
    const uid_t user = as_root ? tavrin::test::nobody_uid() : static_cast<uid_t>(-1);
    if (as_root && user == static_cast<uid_t>(-1)) GTEST_SKIP() << "no user 'nobody'";
    write_file(work / "resources/locked.txt", "locked");
    fs::permissions(work / "resources/locked.txt", fs::perms::none);
    write_file(work / "resources/closed/inside.txt", "inside");
    // Closed only after its file has been written. The locked file can be looked up but not
    // opened, whereas inside a closed directory the lookup itself fails, hence the two different
    // texts.
    fs::permissions(work / "resources/closed", fs::perms::none);
    // mkdtemp gives the root directory to its creator alone, so without a change of owner the
    // other user could not enter the tree at all and neither case would be reached.
    if (as_root) {
        // The user owns the tree, as a user's own resources would be.
        ASSERT_EQ(lchown(root.c_str(), user, user), 0);
        for (const auto& entry : fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied))
            ASSERT_EQ(lchown(entry.path().c_str(), user, user), 0);
    }
    const std::string answers = tavrin::test::run_in_child(
        [] {
            return answer_of("client:///resources/locked.txt") + "\n" + answer_of("client:///resources/closed/inside.txt");
        },
        user);
    EXPECT_EQ(answers,
              "400 Internal sever error - could not open file (maybe permission problem?)\n"
              "400 Internal sever error (maybe permission problem?)");
    fs::permissions(work / "resources/closed", fs::perms::owner_all);
}

TEST(SchemeHandlerHelpers, ExtensionTestIgnoresCase) {
    struct Case {
        const char* extension;
        const char* path;
        bool expected;
    };
    // The dot belongs to the match and the extension must end the path: "acss" and a bare "css"
    // fail, ".css" alone passes, "x.svg.png" is no svg, and the trailing slash rules out "f.otf/".
    const Case cases[] = {
        {"css", "/w/a.css", true},  {"css", "/w/a.CsS", true},  {"CSS", "/w/a.css", true},
        {"css", "/w/acss", false},  {"css", "css", false},      {"css", ".css", true},
        {"svg", "x.svg.png", false}, {"ttf", "", false},        {"otf", "/w/f.otf/", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClientSchemeHandler::chechExtension(c.extension, c.path), c.expected) << c.extension << " " << c.path;
    }
}

TEST(SchemeHandlerHelpers, CopyDataKeepsTheBodyWhenTheFileCannotBeOpened) {
    std::string body = "before";
    // The directories are missing too, so the open fails even for root, whom file permissions
    // would not stop.
    ClientSchemeHandler::copyData(&body, "/nonexistent/tavrin/file");
    EXPECT_EQ(body, "before");
}

TEST(SchemeHandlerHelpers, FactoryMakesAFreshHandlerPerRequest) {
    CefRefPtr<ClientSchemeHandlerFactory> factory = new ClientSchemeHandlerFactory();
    // Null browser, frame and request are enough, so creation cannot depend on them.
    CefRefPtr<CefResourceHandler> first = factory->Create(nullptr, nullptr, "client", nullptr);
    CefRefPtr<CefResourceHandler> second = factory->Create(nullptr, nullptr, "client", nullptr);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    // A handler keeps the path, status and read position of one request; sharing it would mix two
    // answers.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(ClientSchemeHandler::scheme, "client");
}

}  // namespace
}  // namespace host_browser_test
