// Local calls of the program's functions through the C interface against the stand-in,
// alone and while another thread waits in transaction_wait_for_end.
#include "ClientFixture.h"

#include <algorithm>
#include <atomic>
#include <sched.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Takes the byte count from length and needs no terminator. Its callers reach it only after an OK
// status or a check that data is not null.
std::string text_of(const local_callback_response_t& response)
{
    return std::string(response.data, response.length);
}

// Shared by every use of counting_release, so a test sets it to 0 before it counts.
int released = 0;
void counting_release(void* data)
{
    ++released;
    // Matches std::malloc, so a buffer given this release must come from there.
    std::free(data);
}

} // namespace

using LocalCall = ClientFixture;

TEST_F(LocalCall, RepliesFillTheResponse)
{
    struct Case {
        const char* name;
        const char* argument;
        int type;
        int code;
        const char* data;
    };
    // All rows run over one link in this order, and the serve count in the script equals the
    // number of rows: a new row needs serve:7. Types 0, 1 and 2 are expected with code 0 and empty
    // data, type 3 with code 200.
    const Case cases[] = {
        {"http_request", "GET|http://127.0.0.1/", 3, 200, "200|text/html|/tmp/http_request/page"},
        {"echo", "abc", 3, 200, "abc"},
        {"echo", nullptr, 3, 200, ""}, // NULL goes out as an empty argument
        {"ack", "x", 0, 0, ""},
        {"nack", "x", 1, 0, ""},
        {"no such function", "x", 2, 0, ""},
    };
    script("serve:6;close");
    ASSERT_NO_FATAL_FAILURE(start_transaction(nullptr, nullptr));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = request_for(c.name, c.argument);
        local_callback_response_t response;
        local_callback_init(nullptr, &response);
        // The ack row expects type 0, so a value no row expects shows that the call really wrote
        // the field.
        response.type = 99;
        ASSERT_EQ(local_callback(&connection, &request, &response), LOCAL_CALLBACK_OK);
        EXPECT_EQ(response.type, c.type);
        EXPECT_EQ(response.code, c.code);
        // An empty answer must still carry a buffer. The assertion also ends the test before
        // text_of would read through a null pointer.
        ASSERT_NE(response.data, nullptr);
        EXPECT_EQ(text_of(response), c.data);
        EXPECT_EQ(response.size, std::strlen(c.data));
        EXPECT_EQ(response.length, std::strlen(c.data));
        // local_callback_destroy frees through this pointer and only zeroes the structure when it
        // is null, so a response holding data has to have it set.
        EXPECT_NE(response.release, nullptr);
        local_callback_destroy(&request, &response);
        EXPECT_EQ(response.data, nullptr);
        EXPECT_EQ(request.function_name[0], '\0');
    }
    EXPECT_TRUE(wait_for_report("local echo abc"));
    EXPECT_TRUE(wait_for_report("local echo "));
}

TEST_F(LocalCall, EmptyNameIsRefusedAndNothingIsSent)
{
    // One served call is enough, because the refused call must not use it up.
    script("serve:1;close");
    ASSERT_NO_FATAL_FAILURE(start_transaction(nullptr, nullptr));
    local_callback_response_t response;
    EXPECT_EQ(call("", "x", response), LOCAL_CALLBACK_EMPTY_NAME);
    EXPECT_EQ(response.data, nullptr);
    // The next call is the first the program sees.
    ASSERT_EQ(call("echo", "first", response), LOCAL_CALLBACK_OK);
    EXPECT_EQ(text_of(response), "first");
    local_callback_destroy(nullptr, &response);
    const auto lines = report();
    // rfind with position 0 matches only at the start of a line. A count of 1 means that the echo
    // arrived and the call with the empty name did not.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("local ", 0) == 0; }),
              1);
}

TEST_F(LocalCall, LinkClosingWithoutReplyGivesNoReply)
{
    // The program takes the call but does not answer it, so it is the close after the pause that
    // ends the wait.
    script("serve:1;sleep:300;close");
    ASSERT_NO_FATAL_FAILURE(start_transaction(nullptr, nullptr));
    local_callback_response_t response;
    EXPECT_EQ(call("silent", "x", response), LOCAL_CALLBACK_NO_REPLY);
    EXPECT_EQ(response.data, nullptr);
    // Afterwards the link is down: nothing can be sent.
    EXPECT_EQ(call("silent", "x", response), LOCAL_CALLBACK_NO_REPLY);
}

TEST_F(LocalCall, ConcurrentWithTheTransactionWaitOnAnotherThread)
{
    constexpr int calls = 5;
    // The pause lets the last reply reach its loop before the link goes.
    script("serve:" + std::to_string(calls) + ";sleep:300;close");
    ASSERT_NO_FATAL_FAILURE(start_transaction(nullptr, nullptr));
    // Only the caller thread writes these two vectors, and they are read after join, so they need
    // no lock.
    std::vector<std::string> answers;
    std::vector<int> statuses;
    std::thread caller([&]() {
        for (int i = 0; i < calls; ++i) {
            const std::string argument = "call " + std::to_string(i);
            local_callback_response_t response;
            statuses.push_back(call("echo", argument.c_str(), response));
            // Null data becomes an empty string, so a failed call still adds an entry and the
            // checks below can index both vectors up to calls.
            answers.push_back(response.data ? text_of(response) : std::string());
            local_callback_destroy(nullptr, &response);
        }
    });
    // Blocks this thread until the script closes the link, so the five local calls run while the
    // wait is in progress.
    EXPECT_EQ(transaction_wait_for_end(&transaction), TRANSACTION_WAIT_ENDED);
    caller.join();
    for (int i = 0; i < calls; ++i) {
        EXPECT_EQ(statuses[i], LOCAL_CALLBACK_OK);
        EXPECT_EQ(answers[i], "call " + std::to_string(i));
    }
}

namespace {

/// Pins the calling thread, and every thread and process it starts afterwards, to one CPU for
/// its lifetime: taking turns on one CPU is where two callers' answers got crossed.
class OneCpu {
public:
    OneCpu()
    {
        // Without a saved mask there is nothing to choose from or to restore, so a failure turns
        // both the pinning and the destructor into no-ops.
        saved_ok = sched_getaffinity(0, sizeof(saved), &saved) == 0;
        cpu_set_t one;
        CPU_ZERO(&one);
        // Takes the lowest CPU the thread may already use, since a fixed number could lie outside
        // its mask: with CPUs 2 and 3 allowed it picks 2.
        for (int cpu = 0; saved_ok && cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &saved)) {
                CPU_SET(cpu, &one);
                sched_setaffinity(0, sizeof(one), &one);
                break;
            }
    }
    ~OneCpu()
    {
        // Restores the calling thread only; threads started in between keep the single CPU they
        // inherited.
        if (saved_ok)
            sched_setaffinity(0, sizeof(saved), &saved);
    }

private:
    cpu_set_t saved;
    bool saved_ok = false;
};

} // namespace

TEST_F(LocalCall, TwoThreadsOnOneConnectionEachGetTheirOwnAnswers)
{
    constexpr int per_thread = 150;
    // Has to come before the program and the threads start, because they inherit the mask at
    // creation.
    OneCpu pinned;
    // Both threads draw on one count: 2 * 150 = 300 served calls.
    script("serve:" + std::to_string(2 * per_thread) + ";sleep:300;close");
    ASSERT_NO_FATAL_FAILURE(start_transaction(nullptr, nullptr));
    std::atomic<int> failed{0};
    std::atomic<int> crossed{0};
    // The tag keeps the arguments of the two threads apart: "first 7" and "second 7" never compare
    // equal, so an answer handed to the wrong call is counted as crossed, not taken for its own.
    auto caller = [&](const char* tag) {
        for (int i = 0; i < per_thread; ++i) {
            const std::string argument = tag + std::to_string(i);
            local_callback_response_t response;
            if (call("echo", argument.c_str(), response) != LOCAL_CALLBACK_OK)
                ++failed;
            else if (text_of(response) != argument)
                ++crossed;
            local_callback_destroy(nullptr, &response);
        }
    };
    std::thread first(caller, "first ");
    std::thread second(caller, "second ");
    first.join();
    second.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(crossed, 0) << "answers that reached the other thread's call";
}

TEST(LocalCallStructures, InitAndDestroy)
{
    local_callback_init(nullptr, nullptr);
    local_callback_request_t request;
    // Fills the structure with non-zero bytes, so the checks below pass only if init clears the
    // fields itself.
    std::memset(&request, 0x5a, sizeof(request));
    local_callback_init(&request, nullptr);
    EXPECT_EQ(request.function_name[0], '\0');
    EXPECT_EQ(request.argument, nullptr);

    local_callback_response_t response;
    local_callback_init(nullptr, &response);
    response.data = static_cast<char*>(std::malloc(4));
    response.release = counting_release;
    released = 0;
    local_callback_destroy(nullptr, &response);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(response.data, nullptr);
    // The first destroy cleared data, so a second one must not call the release function again and
    // the count stays at 1.
    local_callback_destroy(&request, &response); // zeroed: nothing more
    EXPECT_EQ(released, 1);

    // A response whose release is NULL is only zeroed.
    char buffer[4];
    // This memory is on the stack and must not be freed; a null release is how a response says so.
    response.data = buffer;
    response.release = nullptr;
    local_callback_destroy(nullptr, &response);
    EXPECT_EQ(response.data, nullptr);
}
