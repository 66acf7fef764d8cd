// How local calls get their replies: a reply of no known kind fails the call promptly with
// LOCAL_CALLBACK_INTERNAL_ERROR, leaves the response as it was, and the link goes on serving;
// the reply of one program is not held up by a wait on another program's link.
#include "ClientFixture.h"

#include <chrono>
#include <cstdio>
#include <future>
#include <optional>
#include <string>

class LocalCallReply : public ClientFixture {
protected:
    /// local_callback on another thread, waited for with a bound: a call that does not return
    /// in time is failed and released by ending the program, so that it cannot hang the test.
    std::optional<int> bounded_call(const char* name, const char* argument, local_callback_response_t& response)
    {
        const auto request = request_for(name, argument);
        auto call = std::async(std::launch::async, [&]() { return local_callback(&connection, &request, &response); });
        if (call.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            tavrin_terminate(&handle);
            call.wait();
            return std::nullopt;
        }
        return call.get();
    }
};

TEST_F(LocalCallReply, ReplyOfNoKnownKindFailsTheCall)
{
    struct Case {
        const char* name;
        const char* function;
    };
    const Case cases[] = {
        {"reply without type", "notype"},
        {"reply of a type no reply kind has", "oddtype"},
    };
    script("serve:" + std::to_string(2 * (sizeof(cases) / sizeof(cases[0]))) + ";close");
    ASSERT_NO_FATAL_FAILURE(start_transaction(nullptr, nullptr));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        local_callback_response_t response;
        local_callback_init(nullptr, &response);
        response.type = 99;
        response.code = 98;
        const auto status = bounded_call(c.function, "x", response);
        ASSERT_TRUE(status.has_value()) << "local_callback did not return";
        EXPECT_EQ(*status, LOCAL_CALLBACK_INTERNAL_ERROR);
        EXPECT_EQ(response.type, 99);
        EXPECT_EQ(response.code, 98);
        EXPECT_EQ(response.data, nullptr);

        // The broken reply is gone: the next call gets its own answer.
        const std::string argument = std::string("after ") + c.function;
        local_callback_init(nullptr, &response);
        const auto next = bounded_call("echo", argument.c_str(), response);
        ASSERT_TRUE(next.has_value());
        ASSERT_EQ(*next, LOCAL_CALLBACK_OK);
        EXPECT_EQ(response.type, 3);
        EXPECT_EQ(std::string(response.data, response.length), argument);
        local_callback_destroy(nullptr, &response);
    }
}

TEST_F(LocalCallReply, TwoProgramsDoNotWaitForEachOther)
{
    // Program B will answer one local call at once.
    script("serve:1;close");
    ASSERT_NO_FATAL_FAILURE(start_transaction(nullptr, nullptr));

    // Program A: its transaction wait blocks reading A's link (A sends nothing).
    script("serve-until-close");
    tavrin_handle_t first = nullptr;
    connection_t first_connection;
    transaction_t first_transaction;
    connection_init(&first_connection);
    transaction_init(&first_transaction);
    std::future<int> first_wait;
    // However the test leaves, A ends first, which releases its wait.
    struct EndFirst {
        tavrin_handle_t& handle;
        ~EndFirst() { tavrin_terminate(&handle); }
    } end_first{first};
    tavrin_init(&first, TAVRIN_STANDIN_PATH);
    std::snprintf(first_connection.address, sizeof(first_connection.address), "127.0.0.1");
    ASSERT_EQ(tavrin_start(&first, &first_connection), TAVRIN_START_OK);
    startup_names.push_back("/tavrin127l0l0l1" + std::to_string(first_connection.port));
    ASSERT_EQ(connection_connect(&first_connection), CONNECTION_CONNECT_OK);
    settings_t settings{};
    std::snprintf(settings.cache_path, sizeof(settings.cache_path), "/tmp/tavrin-cache");
    ASSERT_EQ(settings_send_to_browser(&first_connection, &settings), SETTINGS_ACK);
    ASSERT_EQ(transaction_start(&first_connection, &first_transaction), TRANSACTION_START_OK);
    first_wait = std::async(std::launch::async, [&]() { return transaction_wait_for_end(&first_transaction); });

    // B's local call must not wait for A.
    local_callback_response_t response;
    local_callback_init(nullptr, &response);
    const auto request = request_for("echo", "from B");
    auto call = std::async(std::launch::async, [&]() { return local_callback(&connection, &request, &response); });
    const bool returned = call.wait_for(std::chrono::seconds(30)) == std::future_status::ready;

    // Ending A releases a call that waited for it, so that the test ends either way.
    tavrin_terminate(&first);
    EXPECT_EQ(first_wait.get(), TRANSACTION_WAIT_ENDED);
    EXPECT_TRUE(returned) << "the local call on B waited for A";
    EXPECT_EQ(call.get(), LOCAL_CALLBACK_OK);
    EXPECT_EQ(std::string(response.data ? response.data : "", response.length), "from B");
    local_callback_destroy(nullptr, &response);

    transaction_destroy(&first_transaction);
    connection_destroy(&first_connection);
    tavrin_destroy(&first);
}
