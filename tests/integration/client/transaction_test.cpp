// Settings and the client transaction through the C interface against the stand-in: the Config
// exchange, every remote-callback and error-callback result, and the ways the wait ends.
#include "ClientFixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

namespace {

// What the test's C callbacks do and saw; one test at a time runs in this process.
struct Callbacks {
    int remote_result = REMOTE_CALLBACK_ACK;
    int32_t code = 0;
    const char* data = nullptr; // copied into a malloc buffer for each call
    size_t length = 0;
    bool set_release = true;
    int error_result = ERROR_HANDLER_ACK;
    int remote_calls = 0;
    int releases = 0;
    char* unreleased = nullptr; // the buffer of a reply without release; the test frees it
    std::string last_name, last_argument, last_error;
    int last_error_code = 0;
} state;

void count_release(void* data)
{
    ++state.releases;
    std::free(data);
}

int remote(remote_callback_reply_t* reply, const char* name, const char* argument)
{
    ++state.remote_calls;
    state.last_name = name;
    state.last_argument = argument;
    EXPECT_EQ(reply->data, nullptr);
    EXPECT_EQ(reply->length, 0u);
    EXPECT_EQ(reply->release, nullptr);
    EXPECT_EQ(reply->code, 0);
    reply->code = state.code;
    if (state.data) {
        reply->data = static_cast<char*>(std::malloc(state.length ? state.length : 1));
        std::memcpy(reply->data, state.data, state.length);
        reply->length = state.length;
        reply->release = state.set_release ? count_release : nullptr;
        if (!state.set_release)
            state.unreleased = reply->data;
    }
    return state.remote_result;
}

int error(int code, const char* message)
{
    state.last_error_code = code;
    state.last_error = message;
    return state.error_result;
}

} // namespace

class Transaction : public ClientFixture {
protected:
    void SetUp() override
    {
        ClientFixture::SetUp();
        state = Callbacks();
        // Short reply waits keep the cases that get no answer quick.
        setenv("TAVRIN_STANDIN_REPLY_MS", "1500", 1);
    }

    settings_t settings(const char* cache_path)
    {
        settings_t s = accepted_settings();
        std::snprintf(s.cache_path, sizeof(s.cache_path), "%s", cache_path);
        return s;
    }
};

TEST_F(Transaction, SettingsAnsweredAckForAbsoluteAndNackForRelativeCachePaths)
{
    script("");
    ASSERT_NO_FATAL_FAILURE(start_and_connect());
    auto relative = settings("cache/dir");
    EXPECT_EQ(settings_send_to_browser(&connection, &relative), SETTINGS_NACK);
    auto absolute = settings("/tmp/tavrin-cache");
    EXPECT_EQ(settings_send_to_browser(&connection, &absolute), SETTINGS_ACK);
    // Template order, ints as decimal texts, every solidus escaped.
    const auto config = wait_for_report("config ");
    ASSERT_TRUE(config);
    EXPECT_EQ(*config, "config {\"url\":\"client:\\/\\/\\/resources\\/pages\\/index.html\",\"cache_path\":\"cache\\/dir\","
                       "\"width\":\"800\",\"heigth\":\"600\"}");
}

TEST_F(Transaction, NoClientObjectAndNoStartedTransaction)
{
    auto s = settings("/tmp");
    EXPECT_EQ(settings_send_to_browser(&connection, &s), SETTINGS_NO_CLIENT);
    EXPECT_EQ(transaction_wait_for_end(&transaction), TRANSACTION_WAIT_NOT_STARTED);
    transaction_destroy(&transaction); // message NULL: only zeroes
    EXPECT_EQ(transaction.message, nullptr);
}

struct RemoteCase {
    int result;
    const char* data;
    size_t length;
    int32_t code;
    const char* reply;
    int releases;
};

void PrintTo(const RemoteCase& c, std::ostream* out)
{
    *out << "result " << c.result << ", " << c.length << " bytes";
}

class RemoteCallbackResults : public Transaction, public ::testing::WithParamInterface<RemoteCase> {};

TEST_P(RemoteCallbackResults, PickTheReplyAndTheWaitGoesOn)
{
    const RemoteCase& c = GetParam();
    state.remote_result = c.result;
    state.data = c.data;
    state.length = c.length;
    state.code = c.code;
    // A second call after the first shows that the wait goes on after every answer.
    script("remote:fn:the argument;remote:fn:second;close");
    ASSERT_NO_FATAL_FAILURE(start_transaction(remote, error));
    EXPECT_EQ(transaction_wait_for_end(&transaction), TRANSACTION_WAIT_ENDED);
    EXPECT_EQ(state.remote_calls, 2);
    EXPECT_EQ(state.last_name, "fn");
    EXPECT_EQ(state.last_argument, "second");
    EXPECT_EQ(state.releases, 2 * c.releases);
    EXPECT_EQ(wait_for_report("remote-reply"), std::string(c.reply));
}

INSTANTIATE_TEST_SUITE_P(
    Results, RemoteCallbackResults,
    ::testing::Values(
        RemoteCase{REMOTE_CALLBACK_ACK, nullptr, 0, 0, "remote-reply {\"type\":\"ack\",\"ack\":\"ack\"}", 0},
        RemoteCase{REMOTE_CALLBACK_NACK, nullptr, 0, 0, "remote-reply {\"type\":\"nack\",\"nack\":\"nack\"}", 0},
        RemoteCase{REMOTE_CALLBACK_NOT_FOUND, nullptr, 0, 0, "remote-reply {\"type\":\"not_found\"}", 0},
        // Three bytes without a NUL: exactly those are sent, and released once.
        RemoteCase{REMOTE_CALLBACK_MESSAGE, "abcdef", 3, 7,
                   "remote-reply {\"type\":\"message\",\"code\":\"7\",\"response\":\"abc\"}", 1},
        RemoteCase{REMOTE_CALLBACK_MESSAGE, nullptr, 0, -4,
                   "remote-reply {\"type\":\"message\",\"code\":\"-4\",\"response\":\"\"}", 0},
        RemoteCase{REMOTE_CALLBACK_NO_RESPONSE, "zz", 2, 0, "remote-reply none", 1}));

TEST_F(Transaction, MessageWithDataButNoReleaseIsStillCopied)
{
    state.remote_result = REMOTE_CALLBACK_MESSAGE;
    state.data = "xyz";
    state.length = 3;
    state.set_release = false;
    script("remote:fn:a;close");
    ASSERT_NO_FATAL_FAILURE(start_transaction(remote, error));
    EXPECT_EQ(transaction_wait_for_end(&transaction), TRANSACTION_WAIT_ENDED);
    EXPECT_EQ(wait_for_report("remote-reply"),
              std::string("remote-reply {\"type\":\"message\",\"code\":\"0\",\"response\":\"xyz\"}"));
    EXPECT_EQ(state.releases, 0);
    std::free(state.unreleased);
}

class RemoteCallbackResultOutsideTheEnumeration : public Transaction, public ::testing::WithParamInterface<int> {};

TEST_P(RemoteCallbackResultOutsideTheEnumeration, FailsTheWait)
{
    state.remote_result = GetParam();
    state.data = "abc";
    state.length = 3;
    script("remote:fn:a;sleep:2000;close");
    ASSERT_NO_FATAL_FAILURE(start_transaction(remote, error));
    EXPECT_EQ(transaction_wait_for_end(&transaction), TRANSACTION_WAIT_FAILED);
    // The data were copied and released before the result was refused; nothing was sent.
    EXPECT_EQ(state.releases, 1);
    EXPECT_EQ(wait_for_report("remote-reply"), std::string("remote-reply none"));
}

INSTANTIATE_TEST_SUITE_P(Results, RemoteCallbackResultOutsideTheEnumeration, ::testing::Values(5, -1));

struct ErrorCase {
    int result;
    int status;
    const char* reply;
};

void PrintTo(const ErrorCase& c, std::ostream* out)
{
    *out << "result " << c.result;
}

class ErrorCallbackResults : public Transaction, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorCallbackResults, PickTheReply)
{
    const ErrorCase& c = GetParam();
    state.error_result = c.result;
    // Within the enumeration the wait goes on and answers the second report as well.
    script("error:5:Cannot load URL;error:6:second;close");
    ASSERT_NO_FATAL_FAILURE(start_transaction(remote, error));
    EXPECT_EQ(transaction_wait_for_end(&transaction), c.status);
    const bool goes_on = c.status != TRANSACTION_WAIT_FAILED;
    EXPECT_EQ(state.last_error_code, goes_on ? 6 : 5);
    EXPECT_EQ(state.last_error, goes_on ? "second" : "Cannot load URL");
    EXPECT_EQ(wait_for_report("error-reply"), std::string(c.reply));
}

INSTANTIATE_TEST_SUITE_P(
    Results, ErrorCallbackResults,
    ::testing::Values(
        ErrorCase{ERROR_HANDLER_ACK, TRANSACTION_WAIT_ENDED, "error-reply {\"type\":\"ack\",\"ack\":\"ack\"}"},
        ErrorCase{ERROR_HANDLER_NACK, TRANSACTION_WAIT_ENDED, "error-reply {\"type\":\"nack\",\"nack\":\"nack\"}"},
        ErrorCase{ERROR_HANDLER_NO_RESPONSE, TRANSACTION_WAIT_ENDED, "error-reply none"},
        ErrorCase{3, TRANSACTION_WAIT_FAILED, "error-reply none"}));

TEST_F(Transaction, RequestWithoutItsHandlerEndsTheWaitUnanswered)
{
    // The ClientEnd after the report would end a wait that went on with 0.
    script("error:5:Cannot load URL;clientend;close");
    ASSERT_NO_FATAL_FAILURE(start_transaction(remote, nullptr));
    EXPECT_EQ(transaction_wait_for_end(&transaction), TRANSACTION_WAIT_ENDED);
    EXPECT_EQ(wait_for_report("error-reply"), std::string("error-reply none"));
    EXPECT_EQ(state.remote_calls, 0);
}

TEST_F(Transaction, ClientEndEndsTheWaitWithZeroAndLinkCloseWithOne)
{
    script("clientend;sleep:1000;close");
    ASSERT_NO_FATAL_FAILURE(start_transaction(remote, error));
    EXPECT_EQ(transaction_wait_for_end(&transaction), TRANSACTION_WAIT_CLIENT_END);
    // The same transaction may be waited on again; the program then closes the link.
    EXPECT_EQ(transaction_wait_for_end(&transaction), TRANSACTION_WAIT_ENDED);
}

TEST_F(Transaction, WithoutCallbacksRequestsGoUnansweredAndTheWaitGoesOn)
{
    // Past both unanswered requests the wait takes the ClientEnd.
    script("remote:fn:a;error:5:Cannot load URL;clientend;close");
    ASSERT_NO_FATAL_FAILURE(start_transaction(nullptr, nullptr));
    EXPECT_EQ(transaction_wait_for_end(&transaction), TRANSACTION_WAIT_CLIENT_END);
    ASSERT_TRUE(wait_for_report("error-reply"));
    const auto lines = report();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "remote-reply none"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "error-reply none"), lines.end());
}
