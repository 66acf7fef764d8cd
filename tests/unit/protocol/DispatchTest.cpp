#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <unistd.h>

#include "LoopbackPeer.h"
#include "protocol/Connection.h"
#include "protocol/MessageIdStatic.h"
#include "protocol/native/HandlerNotifier.h"
#include "protocol/RequestWrapper.h"
#include "protocol/ResponseWrapper.h"
#include "protocol/handler/LocalCallback.h"
#include "protocol/message/Error.h"
#include "protocol/message/LocalCallback.h"
#include "protocol/message/RemoteCallback.h"

// Dispatch end to end: a child process plays the program and answers LocalCallback requests with a
// scripted handler; the test process plays the client library and checks each reply on the wire.

namespace {

// Item codes that a reply wait reports.
constexpr int NO_REPLY = -1;
constexpr int NOT_FOUND = 0;
constexpr int ACK = 1;
constexpr int NACK = 2;
constexpr int MESSAGE = 3;

// Exit codes of the program process.
constexpr int LOOP_ENDED_ON_OPEN_LINK = 0;
constexpr int LOOP_ENDED_ON_CLOSED_LINK = 1;
constexpr int SETUP_FAILED = 2;

using tavrin::test::LinkEnd;

// Answers by the function name: its result is the named one, "message" answers code 7 with the
// argument and the size of the handler's map, "throw" fails.
class ScriptedHandler : public zeph::protocol::handler::LocalCallback {
public:
    int callback(zeph::protocol::handler::AbstractCallbackResponse& response) override {
        const std::string name = get_function_name();
        if (name == "throw") {
            throw std::runtime_error("scripted failure");
        }
        if (name == "message") {
            response.code = 7;
            response.response = get_argument() + "|" + std::to_string(get_map().size());
            return 3;
        }
        if (name == "message_untouched") {
            return 3;
        }
        return std::stoi(name.substr(name.find(':') + 1));
    }
};

// The program: serves LocalCallback requests until its loop ends; a failing handler is reported
// and the loop is entered again.
int run_program(int fd) {
    alarm(60);
    try {
        LinkEnd link(fd);
        auto connection = link.connection();
        zeph::protocol::message::LocalCallback message(connection);
        const auto response = message.response();
        response->register_request_handler(std::make_shared<ScriptedHandler>());
        for (;;) {
            try {
                response->receive();
                break;
            } catch (const std::runtime_error& e) {
                if (std::string(e.what()) != "scripted failure") {
                    return SETUP_FAILED;
                }
            }
        }
        return connection.is_valid() ? LOOP_ENDED_ON_OPEN_LINK : LOOP_ENDED_ON_CLOSED_LINK;
    } catch (...) {
        return SETUP_FAILED;
    }
}

class Dispatch : public testing::Test {
protected:
    // What the program process does with its end of the link; its result is the exit code.
    virtual int program_body(int fd) { return run_program(fd); }

    void SetUp() override {
        const int fd = program.start([this](int fd) { return program_body(fd); }, SETUP_FAILED);
        ASSERT_GE(fd, 0);
        link = std::make_unique<LinkEnd>(fd);
    }

    void TearDown() override {
        link.reset();
        if (program.pid > 0) {
            program.reap(std::chrono::seconds(1));
        }
    }

    // Sends one LocalCallback request; the reply is awaited only when `wait` is set.
    struct Reply {
        int code = NO_REPLY;
        std::string json;
        std::shared_ptr<zeph::protocol::ResponseWrapper> wrapper;
    };
    Reply call(const std::string& function, const std::string& argument, bool wait = true) {
        auto connection = link->connection();
        zeph::protocol::message::LocalCallback message(connection);
        message.set_function_name(function);
        message.set_argument(argument);
        Reply reply;
        EXPECT_TRUE(message.request()->send());
        if (wait) {
            reply.wrapper = message.request()->response();
            reply.code = reply.wrapper->receive();
            reply.json = reply.wrapper->to_json();
        }
        return reply;
    }

    // Asks the program for a transaction for which it has no handler, which ends its loop.
    int end_program() {
        auto connection = link->connection();
        zeph::protocol::message::Error message(connection);
        message.set_message("stop");
        message.set_code(1);
        EXPECT_TRUE(message.request()->send());
        const int code = message.request()->response()->receive();
        EXPECT_EQ(code, NO_REPLY) << "a request without a handler is not answered";
        return program.reap(std::chrono::seconds(20));
    }

    tavrin::test::LoopbackPeer program;
    std::unique_ptr<LinkEnd> link;
};

} // namespace

TEST_F(Dispatch, EachHandlerResultSelectsItsReply) {
    struct Case {
        std::string function;
        int code;
        std::string json;
    };
    const Case cases[] = {
        {"result:0", ACK, "{\"type\":\"ack\",\"ack\":\"ack\"}\n"},
        {"result:1", NACK, "{\"type\":\"nack\",\"nack\":\"nack\"}\n"},
        {"result:2", NOT_FOUND, "{\"type\":\"not_found\"}\n"},
        {"message", MESSAGE, "{\"type\":\"message\",\"code\":\"7\",\"response\":\"a\\/b|2\"}\n"},
        {"message_untouched", MESSAGE, "{\"type\":\"message\",\"code\":\"-2\",\"response\":\"\"}\n"},
    };
    for (const auto& c : cases) {
        const Reply reply = call(c.function, "a/b");
        EXPECT_EQ(reply.code, c.code) << c.function;
        EXPECT_EQ(reply.json, c.json) << c.function;
    }
    const Reply message = call("message", "x");
    EXPECT_EQ(message.wrapper->get_int("code"), 7);
    EXPECT_EQ(message.wrapper->get_string("response"), "x|2");
    EXPECT_EQ(end_program(), LOOP_ENDED_ON_OPEN_LINK);
}

TEST_F(Dispatch, ResultsOutsideTheTableSendNothingAndTheLoopGoesOn) {
    // Each silent request is followed by one that is answered: a stray reply would be taken first.
    for (const std::string silent : {"result:4", "result:7", "result:-1"}) {
        call(silent, "", false);
        const Reply next = call("message", silent);
        EXPECT_EQ(next.code, MESSAGE) << silent;
        EXPECT_EQ(next.wrapper->get_string("response"), silent + "|2") << silent;
    }
    EXPECT_EQ(end_program(), LOOP_ENDED_ON_OPEN_LINK);
}

TEST_F(Dispatch, HandlerThatThrowsLeavesTheLoopAndReleasesTheDispatcher) {
    call("throw", "", false);
    // The program re-enters its loop after the failure: the dispatcher's lock must be free again.
    const Reply after = call("result:0", "");
    EXPECT_EQ(after.code, ACK);
    EXPECT_EQ(end_program(), LOOP_ENDED_ON_OPEN_LINK);
}

TEST_F(Dispatch, RequestWithoutHandlerEndsTheLoopUnanswered) {
    EXPECT_EQ(end_program(), LOOP_ENDED_ON_OPEN_LINK);
}

namespace {

// The host application's side of a page's remote call: same script, the RemoteCallback id.
class RemoteScriptedHandler : public ScriptedHandler {
public:
    std::string id() const override {
        return zeph::protocol::MessageIdStatic<zeph::protocol::message::RemoteCallback>::id();
    }
};

// The program sends one RemoteCallback request and checks the Message reply; 0 when it came whole.
int call_client(int fd) {
    alarm(60);
    try {
        LinkEnd link(fd);
        auto connection = link.connection();
        zeph::protocol::message::RemoteCallback remote(connection);
        remote.set_function_name("message");
        remote.set_argument("from program");
        if (!remote.request()->send()) {
            return 10;
        }
        const auto reply = remote.request()->response();
        const int code = reply->receive();
        if (code != MESSAGE) {
            return 20 + code;
        }
        const bool whole = reply->get_int("code") == 7 && reply->get_string("response") == "from program|2";
        return whole ? 0 : 30;
    } catch (...) {
        return SETUP_FAILED;
    }
}

class RemoteCall : public Dispatch {
protected:
    int program_body(int fd) override { return call_client(fd); }
};

} // namespace

TEST_F(RemoteCall, ProgramsRequestIsAnsweredByTheClientsHandler) {
    auto connection = link->connection();
    zeph::protocol::message::LocalCallback inbox(connection);
    const auto requests = inbox.response();
    requests->register_request_handler(std::make_shared<RemoteScriptedHandler>());
    // The loop answers the request and ends when the program has closed the link.
    EXPECT_EQ(requests->receive(), NO_REPLY);
    EXPECT_EQ(program.reap(std::chrono::seconds(20)), 0);
}

TEST(HandlerRegistration, FirstHandlerOfAnIdStays) {
    zeph::protocol::native::HandlerNotifier notifier;
    const auto first = std::make_shared<ScriptedHandler>();
    const auto second = std::make_shared<ScriptedHandler>();
    notifier.register_handler(first);
    notifier.register_handler(second);
    ASSERT_EQ(notifier.handlers.size(), 1u);
    EXPECT_EQ(notifier.handlers.begin()->second, first);
    EXPECT_EQ(notifier.handlers.begin()->first, zeph::protocol::MessageIdStatic<zeph::protocol::message::LocalCallback>::id());
}

TEST(HandlerRegistration, CallbackAccessorsReadTheMapOrGiveEmptyText) {
    ScriptedHandler handler;
    EXPECT_EQ(handler.get_function_name(), "");
    EXPECT_EQ(handler.get_argument(), "");
    handler.set_map({{"function_name", "f"}, {"argument", "a"}});
    EXPECT_EQ(handler.get_function_name(), "f");
    EXPECT_EQ(handler.get_argument(), "a");
    handler.set_map(handler.get_map());
    EXPECT_EQ(handler.get_map().size(), 2u);
}
