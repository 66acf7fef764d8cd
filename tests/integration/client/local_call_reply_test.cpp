// Local calls answered with a reply of no known kind: the call fails promptly with
// LOCAL_CALLBACK_INTERNAL_ERROR, leaves the response as it was, and the link goes on serving.
#include "ClientFixture.h"

#include <chrono>
#include <cstdio>
#include <future>
#include <string>

namespace {

local_callback_request_t request_for(const char* name, const char* argument)
{
    local_callback_request_t request;
    local_callback_init(&request, nullptr);
    std::snprintf(request.function_name, sizeof(request.function_name), "%s", name);
    request.argument = argument;
    return request;
}

} // namespace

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
