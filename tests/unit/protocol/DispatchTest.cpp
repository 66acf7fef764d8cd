#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>

#include "formatter/resolver/connection/TCPServer.h"
#include "lib/net/IOServiceTask.h"
#include "lib/net/tcp/Connection.h"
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

// One end of a loopback link: an adapter over a TCP connection whose network loop runs on a
// thread of its own.
class LinkEnd {
public:
    explicit LinkEnd(int fd) : task(std::make_shared<lib::net::IOServiceTask>()) {
        boost::asio::ip::tcp::socket socket(task->get_io_service());
        socket.assign(boost::asio::ip::tcp::v4(), fd);
        adapter = std::make_shared<formatter::resolver::connection::TCPServer>(
            std::make_shared<lib::net::tcp::Connection>(task, std::move(socket)));
        loop = std::thread([this] { task->start(); });
    }
    ~LinkEnd() {
        // The adapter waits for its receive chain, so the network loop must still run here.
        adapter.reset();
        task->stop();
        loop.join();
    }
    zeph::protocol::Connection connection() const { return zeph::protocol::Connection(adapter); }

private:
    std::shared_ptr<lib::net::IOServiceTask> task;
    std::shared_ptr<formatter::resolver::connection::TCPServer> adapter;
    std::thread loop;
};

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
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(listener, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ASSERT_EQ(listen(listener, 1), 0);
        socklen_t length = sizeof(address);
        ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);

        program = fork();
        ASSERT_GE(program, 0);
        if (program == 0) {
            close(listener);
            const int fd = socket(AF_INET, SOCK_STREAM, 0);
            if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
                _exit(SETUP_FAILED);
            }
            _exit(program_body(fd));
        }
        pollfd ready{listener, POLLIN, 0};
        ASSERT_EQ(poll(&ready, 1, 10000), 1);
        const int fd = accept(listener, nullptr, nullptr);
        close(listener);
        ASSERT_GE(fd, 0);
        link = std::make_unique<LinkEnd>(fd);
    }

    void TearDown() override {
        link.reset();
        if (program > 0) {
            reap(std::chrono::seconds(1));
        }
    }

    // The program's exit code, or -1 when it did not end in time (it is then killed).
    int reap(std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(program, &status, WNOHANG) == program) {
                program = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(program, SIGKILL);
        waitpid(program, &status, 0);
        program = 0;
        return -1;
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
        return reap(std::chrono::seconds(20));
    }

    pid_t program = 0;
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
    EXPECT_EQ(reap(std::chrono::seconds(20)), 0);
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
