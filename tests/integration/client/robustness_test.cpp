// The C interface given what it does not expect: NULL pointers, a second call on a structure that
// already holds its object, a link that is down, and malformed or incomplete messages from the
// program while a call waits for it.
#include "ClientFixture.h"
#include "JsonValues.h"
#include "formatter/resolver/formatter/JSON.h"
#include "standin/WireIds.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <signal.h>
#include <string>
#include <sys/wait.h>

namespace {

// A line shorter than the prefix does not match, because compare then sees only the characters the
// line has.
bool has_line_starting(const std::vector<std::string>& lines, const std::string& prefix)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.compare(0, prefix.size(), prefix) == 0; });
}

} // namespace

TEST(NullArguments, EveryFunctionRefusesThemWithItsStatusOrIgnoresThem)
{
    // Initialised but never connected, so it stands for a connection without a client in the rows
    // below.
    connection_t zeroed;
    connection_init(&zeroed);
    transaction_t empty;
    transaction_init(&empty);
    auto request = request_for("echo", "x");
    local_callback_response_t response;
    local_callback_init(nullptr, &response);
    const settings_t settings = accepted_settings();
    // The second form of a missing launcher: the pointer to the handle is valid, but the handle
    // itself is null.
    tavrin_handle_t no_launcher = nullptr;

    struct Case {
        const char* call;
        std::function<int()> run;
        int status;
    };
    // Each call is wrapped in a function so that it runs in the loop below, under the trace that
    // names it, and not while the table is built.
    const Case cases[] = {
        {"tavrin_start(NULL, c)", [&] { return tavrin_start(nullptr, &zeroed); }, TAVRIN_START_NOT_STARTED},
        {"tavrin_start(&NULL, c)", [&] { return tavrin_start(&no_launcher, &zeroed); }, TAVRIN_START_NOT_STARTED},
        {"tavrin_start(h, NULL)",
         [&] {
             // Uses a real launcher, so the null connection is the only reason left for the
             // refusal.
             tavrin_handle_t launcher = nullptr;
             tavrin_init(&launcher, TAVRIN_STANDIN_PATH);
             const int status = tavrin_start(&launcher, nullptr);
             tavrin_destroy(&launcher);
             return status;
         },
         TAVRIN_START_NOT_STARTED},
        // A launcher made for a NULL path has an empty one: nothing to start.
        {"tavrin_init(h, NULL)",
         [&] {
             tavrin_handle_t launcher = nullptr;
             tavrin_init(&launcher, nullptr);
             // A copy with a usable address, so that the empty path and not the address is what
             // stops the start.
             connection_t target = zeroed;
             std::snprintf(target.address, sizeof(target.address), "127.0.0.1");
             // A null launcher would also give TAVRIN_START_NOT_STARTED; returning -1 instead
             // makes the row fail if tavrin_init created nothing.
             const int status = launcher ? tavrin_start(&launcher, &target) : -1;
             tavrin_destroy(&launcher);
             return status;
         },
         TAVRIN_START_NOT_STARTED},
        {"validate_address(NULL)", [&] { return validate_address(nullptr); }, ADDRESS_NULL},
        {"connection_validate_struct(NULL)", [&] { return connection_validate_struct(nullptr); }, ADDRESS_NULL},
        {"connection_connect(NULL)", [&] { return connection_connect(nullptr); }, CONNECTION_CONNECT_INTERNAL_ERROR},
        {"connection_is_valid(NULL)", [&] { return connection_is_valid(nullptr); }, CONNECTION_NOT_VALID},
        {"connection_is_valid(zeroed)", [&] { return connection_is_valid(&zeroed); }, CONNECTION_NOT_VALID},
        {"connection_disconnect(NULL)", [&] { return connection_disconnect(nullptr); }, CONNECTION_DISCONNECT_NO_CLIENT},
        {"settings_send_to_browser(NULL, s)", [&] { return settings_send_to_browser(nullptr, &settings); },
         SETTINGS_NO_CLIENT},
        {"settings_send_to_browser(zeroed, NULL)", [&] { return settings_send_to_browser(&zeroed, nullptr); },
         SETTINGS_NO_CLIENT},
        {"transaction_start(NULL, t)", [&] { return transaction_start(nullptr, &empty); },
         TRANSACTION_START_INTERNAL_ERROR},
        {"transaction_start(zeroed, t)", [&] { return transaction_start(&zeroed, &empty); },
         TRANSACTION_START_INTERNAL_ERROR},
        {"transaction_wait_for_end(NULL)", [&] { return transaction_wait_for_end(nullptr); },
         TRANSACTION_WAIT_NOT_STARTED},
        {"local_callback(NULL, r, s)", [&] { return local_callback(nullptr, &request, &response); },
         LOCAL_CALLBACK_INTERNAL_ERROR},
        {"local_callback(zeroed, r, s)", [&] { return local_callback(&zeroed, &request, &response); },
         LOCAL_CALLBACK_INTERNAL_ERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(c.run(), c.status);
    }
    // The refused calls were given these two structures and must not have stored anything in them.
    EXPECT_EQ(response.data, nullptr);
    EXPECT_EQ(empty.message, nullptr);

    // The functions without a status do nothing with NULL.
    tavrin_init(nullptr, TAVRIN_STANDIN_PATH);
    // Runs once with no handle pointer and once with a pointer to a null handle. tavrin_wait has
    // to return at once in both cases, or the test would hang here.
    for (tavrin_handle_t* none : {static_cast<tavrin_handle_t*>(nullptr), &no_launcher}) {
        tavrin_wait(none);
        tavrin_terminate(none);
        tavrin_destroy(none);
    }
    EXPECT_EQ(no_launcher, nullptr);
    connection_init(nullptr);
    connection_destroy(nullptr);
    transaction_init(nullptr);
    transaction_destroy(nullptr);
    local_callback_init(nullptr, nullptr);
    local_callback_destroy(nullptr, nullptr);
}

using Robustness = ClientFixture;

TEST_F(Robustness, NullStructuresOnALiveLinkAreRefusedAndSendNothing)
{
    script("serve:1;close");
    ASSERT_NO_FATAL_FAILURE(start_and_connect());
    // The connection is live here, so the status differs from the SETTINGS_NO_CLIENT that a
    // connection without a client gives for the same null settings.
    EXPECT_EQ(settings_send_to_browser(&connection, nullptr), SETTINGS_INTERNAL_ERROR);
    EXPECT_EQ(transaction_start(&connection, nullptr), TRANSACTION_START_INTERNAL_ERROR);
    // Nothing went out: the program is still in its configuration phase and answers these.
    auto settings = accepted_settings();
    ASSERT_EQ(settings_send_to_browser(&connection, &settings), SETTINGS_ACK);
    ASSERT_EQ(transaction_start(&connection, &transaction), TRANSACTION_START_OK);

    auto request = request_for("echo", "after");
    local_callback_response_t response;
    local_callback_init(nullptr, &response);
    // Neither refused call may reach the program, since the script serves a single call and the
    // echo below needs it.
    EXPECT_EQ(local_callback(&connection, nullptr, &response), LOCAL_CALLBACK_INTERNAL_ERROR);
    EXPECT_EQ(local_callback(&connection, &request, nullptr), LOCAL_CALLBACK_INTERNAL_ERROR);
    ASSERT_EQ(local_callback(&connection, &request, &response), LOCAL_CALLBACK_OK);
    EXPECT_EQ(std::string(response.data, response.length), "after");
    local_callback_destroy(nullptr, &response);
    // One "config " line accounts for the accepted settings alone, and a stray message would show
    // up as an "unexpected " line.
    const auto lines = report();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("config ", 0) == 0; }),
              1);
    EXPECT_FALSE(has_line_starting(lines, "unexpected "));
}

TEST_F(Robustness, SecondInitKeepsTheLauncherAndItsProgram)
{
    ASSERT_EQ(start(), TAVRIN_START_OK);
    const int pid = standin_pid();
    ASSERT_GT(pid, 0);
    const tavrin_handle_t first = handle;
    // A path that differs from the first one, given to a handle that is already set; the call must
    // leave the handle as it is.
    tavrin_init(&handle, "/nonexistent/other");
    EXPECT_EQ(handle, first);
    // The handle still names the launcher of the running program.
    tavrin_terminate(&handle);
    // Checked without waiting, so tavrin_terminate must have ended the program by the time it
    // returns.
    EXPECT_FALSE(process_exists(pid));
    if (handle != first) { // today's leak: clean up the program the test lost track of
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

TEST_F(Robustness, SecondConnectIsRefusedAtOnceAndTheLinkStays)
{
    ASSERT_NO_FATAL_FAILURE(start_and_connect());
    // Kept to show that the refused call neither replaces nor clears the client.
    void* const first = connection.client;
    // Counted before the second connect, so a thread started for another client and left running
    // would change the number.
    const int threads = thread_count();
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(connection_connect(&connection), CONNECTION_CONNECT_INTERNAL_ERROR);
    // Refused before the start-up wait, which would take 10 s.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
    EXPECT_EQ(connection.client, first);
    EXPECT_EQ(thread_count(), threads);
    EXPECT_EQ(connection_is_valid(&connection), CONNECTION_VALID);
    // A full round trip: the ACK shows that the link still carries messages both ways, which the
    // validity check alone does not.
    auto settings = accepted_settings();
    EXPECT_EQ(settings_send_to_browser(&connection, &settings), SETTINGS_ACK);
}

TEST_F(Robustness, SecondTransactionStartIsRefusedAndSendsNothing)
{
    script("serve:1;close");
    ASSERT_NO_FATAL_FAILURE(start_transaction(nullptr, nullptr));
    // The message belongs to the running transaction, so the refused start has to leave the same
    // pointer in place.
    void* const first = transaction.message;
    EXPECT_EQ(transaction_start(&connection, &transaction), TRANSACTION_START_INTERNAL_ERROR);
    EXPECT_EQ(transaction.message, first);
    local_callback_response_t response;
    EXPECT_EQ(call("echo", "x", response), LOCAL_CALLBACK_OK);
    local_callback_destroy(nullptr, &response);
    // Anything the refused start had sent would have gone out before this call. Once the echo is
    // in the report, looking for an "unexpected " line is meaningful; earlier it could pass too
    // soon.
    ASSERT_TRUE(wait_for_report("local echo x"));
    EXPECT_FALSE(has_line_starting(report(), "unexpected "));
}

TEST_F(Robustness, SendsOnALinkThatIsDownFail)
{
    ASSERT_NO_FATAL_FAILURE(start_and_connect());
    // Disconnecting leaves the client in the structure, which is why the settings below fail with
    // SETTINGS_SEND_FAILED and not with SETTINGS_NO_CLIENT.
    ASSERT_EQ(connection_disconnect(&connection), CONNECTION_DISCONNECT_OK);
    auto settings = accepted_settings();
    EXPECT_EQ(settings_send_to_browser(&connection, &settings), SETTINGS_SEND_FAILED);
    EXPECT_EQ(transaction_start(&connection, &transaction), TRANSACTION_START_SEND_FAILED);
    // A start that failed must not leave a message behind, because a structure that holds one is
    // refused as already started.
    EXPECT_EQ(transaction.message, nullptr);
    local_callback_response_t response;
    // A local call has the same status for a request that could not be sent as for a link that
    // closes while it waits.
    EXPECT_EQ(call("echo", "x", response), LOCAL_CALLBACK_NO_REPLY);
    EXPECT_EQ(response.data, nullptr);
}

TEST_F(Robustness, SettingsGetNoReplyWhenTheProgramClosesWithoutAnswering)
{
    // Must be set before the program starts, since a process gets its environment at that moment.
    setenv("TAVRIN_STANDIN_ON_CONFIG", "close", 1);
    ASSERT_NO_FATAL_FAILURE(start_and_connect());
    auto settings = accepted_settings();
    EXPECT_EQ(settings_send_to_browser(&connection, &settings), SETTINGS_NO_REPLY);
    // The report shows that the settings did arrive, so the status above comes from the missing
    // answer and not from a failed send.
    EXPECT_TRUE(wait_for_report("config "));
}

// What the program sends instead of a well-formed answer while a call waits for it.
struct BadMessage {
    const char* what;
    std::string body;
};

// Builds an envelope that lacks one of its two keys. For "id" the result is
// {"data":{"type":"ack","ack":"ack"}} and the id argument is not used; for any other key it is
// {"id":"..."} with the given id and no data.
std::string envelope_without(const char* key, const char* id)
{
    return std::string("{\"") + (std::strcmp(key, "id") == 0 ? "data\":{\"type\":\"ack\",\"ack\":\"ack\"}}"
                                                             : std::string("id\":\"") + id + "\"}");
}

// The test parameter is an index into this list, so its length and the range at the end of the
// file have to change together. The first body is cut off in the middle of an object, the second
// is valid JSON with an array at the top, and the last two are objects with one key missing.
std::vector<BadMessage> bad_messages(const char* id)
{
    return {
        {"malformed JSON", "{\"id\":\"x\",\"data\":{"},
        {"no JSON object", "[\"a\"]"},
        {"no \"id\"", envelope_without("id", id)},
        {"no \"data\"", envelope_without("data", id)},
    };
}

class BadMessages : public ClientFixture, public ::testing::WithParamInterface<int> {
protected:
    // The id is passed in by each test because settings and callbacks use different ones. at()
    // throws on an index past the list, so a range that is too long fails instead of reading
    // beyond it.
    BadMessage bad(const char* id) const { return bad_messages(id).at(static_cast<std::size_t>(GetParam())); }
};

TEST_P(BadMessages, SettingsGetNoReply)
{
    const BadMessage message = bad(standin::id_config);
    SCOPED_TRACE(message.what);
    setenv("TAVRIN_STANDIN_ON_CONFIG", ("raw:" + message.body).c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(start_and_connect());
    auto settings = accepted_settings();
    EXPECT_EQ(settings_send_to_browser(&connection, &settings), SETTINGS_NO_REPLY);
}

TEST_P(BadMessages, TransactionWaitEndsWithoutTakingWhatFollows)
{
    const BadMessage message = bad(standin::id_callback);
    SCOPED_TRACE(message.what);
    // The ClientEnd after it would give TRANSACTION_WAIT_CLIENT_END to a loop that went on.
    script("raw:" + message.body + ";clientend;close");
    ASSERT_NO_FATAL_FAILURE(start_transaction(nullptr, nullptr));
    // The bad message ends the wait with the same status as a link that closes.
    EXPECT_EQ(transaction_wait_for_end(&transaction), TRANSACTION_WAIT_ENDED);
    // A bad message also costs the link: it is not skipped, and the connection cannot be used
    // afterwards.
    EXPECT_EQ(connection_is_valid(&connection), CONNECTION_NOT_VALID);
}

TEST_P(BadMessages, LocalCallGetsNoReplyAndLeavesTheResponseAlone)
{
    const BadMessage message = bad(standin::id_callback);
    SCOPED_TRACE(message.what);
    script("serve:1;close");
    ASSERT_NO_FATAL_FAILURE(start_transaction(nullptr, nullptr));
    // The body travels as the argument of the function "raw", so the bad message comes while this
    // very call waits for its reply.
    auto request = request_for("raw", message.body.c_str());
    local_callback_response_t response;
    local_callback_init(nullptr, &response);
    response.type = 99;
    // A message that cannot be read as an envelope counts as no reply, unlike a reply of unknown
    // kind, which gives LOCAL_CALLBACK_INTERNAL_ERROR. In both cases the 99 set above has to
    // survive.
    EXPECT_EQ(local_callback(&connection, &request, &response), LOCAL_CALLBACK_NO_REPLY);
    EXPECT_EQ(response.type, 99);
    EXPECT_EQ(response.data, nullptr);
}

// The upper bound is exclusive, so the indices are 0 to 3, one for each body, and the three tests
// above run four times each.
INSTANTIATE_TEST_SUITE_P(Bodies, BadMessages, ::testing::Range(0, 4));

// A reply of more values than the reader takes is refused as an unparsable one is: no reply, and
// the library closes the link.
TEST_F(Robustness, LocalCallReplyPastTheValueBoundIsRefused)
{
    const std::string elements = tavrin::test::number_list(formatter::resolver::formatter::JSON::max_values);
    const std::string body = std::string("{\"id\":\"") + standin::id_callback +
                             "\",\"data\":{\"type\":\"ack\",\"ack\":\"ack\",\"pad\":[" + elements + "]}}\n";
    script("serve:1;close");
    ASSERT_NO_FATAL_FAILURE(start_transaction(nullptr, nullptr));
    auto request = request_for("raw", body.c_str());
    local_callback_response_t response;
    local_callback_init(nullptr, &response);
    response.type = 99;
    EXPECT_EQ(local_callback(&connection, &request, &response), LOCAL_CALLBACK_NO_REPLY);
    EXPECT_EQ(response.type, 99);
    EXPECT_EQ(connection_is_valid(&connection), CONNECTION_NOT_VALID);
}
