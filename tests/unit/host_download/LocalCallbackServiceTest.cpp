// The local-callback service over a real loopback link: a child process runs the service on a
// one-thread pool, as the browser runner does; the test process plays the client library and
// sends LocalCallback requests.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "browser/BrowserCallback.h"
#include "browser/BrowserSession.h"
#include "browser/LocalCallbackResolver.h"
#include "browser/callback/HTTPRequest.h"
#include "LoopbackPeer.h"
#include "lib/thread/TaskAssigner.h"
#include "lib/thread/ThreadPool.h"
#include "protocol/ResponseWrapper.h"
#include "protocol/RequestWrapper.h"
#include "protocol/message/LocalCallback.h"

namespace {

// Item codes that a reply wait reports.
constexpr int NO_REPLY = -1;
constexpr int NOT_FOUND = 0;
constexpr int ACK = 1;
constexpr int NACK = 2;
constexpr int MESSAGE = 3;

// Exit codes of the program process.
constexpr int ENDED = 0;
constexpr int SETUP_FAILED = 2;
constexpr int STILL_RUNNING = 3;

// Orders from the test to the program, one byte each on the control pipe.
constexpr char STOP = 's';           // stop the service as the runner does (pool release)
constexpr char AWAIT_END = 'w';      // wait for the loop to end by itself, then release

constexpr auto kLimit = std::chrono::seconds(30);

using tavrin::test::LinkEnd;

// Answers with a fixed reply kind; "echo" functions answer a Message with their code and the
// argument; "block" waits until it is cancelled and then answers like a cancelled download.
class Scripted : public zeph::browser::BrowserCallback {
public:
    Scripted(std::string name, int kind, int code, int started_fd = -1)
        : function_name(std::move(name)), kind(kind), code(code), started_fd(started_fd) {}
    std::string name() override { return function_name; }
    int callback(const std::string& argument, std::string& out, int& out_code) override {
        if (function_name == "block") {
            const char started = 'b';
            if (write(started_fd, &started, 1) != 1) {
                return 4;
            }
            std::unique_lock<std::mutex> lock(mutex);
            // Bounded: a cancel that never comes ends the call with another code.
            out_code = cancelled_cv.wait_for(lock, kLimit, [&] { return cancelled; }) ? 9 : 99;
            return 3;
        }
        out = function_name + ":" + argument;
        out_code = code;
        return kind;
    }
    void cancel() override {
        std::lock_guard<std::mutex> lock(mutex);
        cancelled = true;
        cancelled_cv.notify_all();
    }

private:
    std::string function_name;
    int kind;
    int code;
    int started_fd;
    std::mutex mutex;
    std::condition_variable cancelled_cv;
    bool cancelled = false;
};

// Waits for the service's task to finish by itself; true when it did.
bool finishes(const std::shared_ptr<zeph::browser::LocalCallbackResolver>& resolver) {
    const auto until = std::chrono::steady_clock::now() + kLimit;
    while (resolver->state.get() != lib::thread::FINISHED && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return resolver->state.get() == lib::thread::FINISHED;
}

// The program: the service on a one-thread pool until the test orders its end. With
// `stop_first` the service is stopped before its task is handed to the pool.
int run_program(int fd, int control_fd, int started_fd, bool stop_first) {
    alarm(120);
    try {
        LinkEnd link(fd);
        auto session = std::make_shared<zeph::browser::BrowserSession>();
        session->connection = zeph::protocol::connection::ServerConnection(link.adapter);
        auto resolver = std::make_shared<zeph::browser::LocalCallbackResolver>(session);
        resolver->register_callback(std::make_shared<Scripted>("echo", 3, 5));
        resolver->register_callback(std::make_shared<Scripted>("echo", 3, 6));  // dropped: the first stays
        resolver->register_callback(std::make_shared<Scripted>("ack", 0, 0));
        resolver->register_callback(std::make_shared<Scripted>("nack", 1, 0));
        resolver->register_callback(std::make_shared<Scripted>("block", 3, 0, started_fd));
        resolver->register_callback(std::make_shared<zeph::browser::callback::HTTPRequest>(session));

        if (stop_first) {
            resolver->stop();
        }
        auto pool = std::make_shared<lib::thread::ThreadPool>(1);
        lib::thread::TaskAssigner assigner(pool);
        if (!assigner.assign_task(resolver)) {
            return SETUP_FAILED;
        }
        if (stop_first) {
            const bool ended = finishes(resolver);
            pool->release();
            return ended ? ENDED : STILL_RUNNING;
        }
        char order = 0;
        if (read(control_fd, &order, 1) != 1) {
            order = STOP;
        }
        int result = ENDED;
        if (order == AWAIT_END) {
            result = finishes(resolver) ? ENDED : STILL_RUNNING;
        }
        // As the runner does after its message loop: stop the task and join the thread.
        pool->release();
        return result;
    } catch (...) {
        return SETUP_FAILED;
    }
}

class LocalCallbackService : public ::testing::Test {
protected:
    void SetUp() override {
        out_path = ::testing::TempDir() + "local-callback-out-" + std::to_string(getpid());
        int control[2];
        int started[2];
        ASSERT_EQ(pipe(control), 0);
        ASSERT_EQ(pipe(started), 0);
        const int fd = program.start(
            [&](int fd) {
                close(control[1]);
                close(started[0]);
                // The program's standard output goes to a file the test reads afterwards.
                const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (out < 0 || dup2(out, STDOUT_FILENO) < 0) {
                    return SETUP_FAILED;
                }
                const int code = run_program(fd, control[0], started[1], stop_first);
                fflush(stdout);
                return code;
            },
            SETUP_FAILED);
        close(control[0]);
        close(started[1]);
        control_fd = control[1];
        started_fd = started[0];
        ASSERT_GE(fd, 0);
        link = std::make_unique<LinkEnd>(fd);
    }

    void TearDown() override {
        link.reset();
        if (control_fd >= 0) {
            close(control_fd);
        }
        if (started_fd >= 0) {
            close(started_fd);
        }
        if (program.pid > 0) {
            reap();
        }
        unlink(out_path.c_str());
    }

    // The program's exit code, or -1 when it did not end in time (it is then killed).
    int reap() { return program.reap(kLimit); }

    int order(char what) {
        EXPECT_EQ(write(control_fd, &what, 1), 1);
        return reap();
    }

    struct Reply {
        int code = NO_REPLY;
        int message_code = 0;
        std::string response;
    };
    std::shared_ptr<zeph::protocol::message::LocalCallback> send(const std::string& function,
                                                                 const std::string& argument) {
        auto message = std::make_shared<zeph::protocol::message::LocalCallback>(
            zeph::protocol::Connection(link->adapter));
        message->set_function_name(function);
        message->set_argument(argument);
        EXPECT_TRUE(message->request()->send());
        return message;
    }
    Reply wait_reply(const std::shared_ptr<zeph::protocol::message::LocalCallback>& message) {
        Reply reply;
        const auto wrapper = message->request()->response();
        reply.code = wrapper->receive();
        if (reply.code == MESSAGE) {
            reply.message_code = wrapper->get_int("code");
            reply.response = wrapper->get_string("response");
        }
        return reply;
    }
    Reply call(const std::string& function, const std::string& argument) {
        return wait_reply(send(function, argument));
    }

    std::string program_output() const {
        std::ifstream in(out_path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    bool stop_first = false;
    tavrin::test::LoopbackPeer program;
    int control_fd = -1;
    int started_fd = -1;
    std::string out_path;
    std::unique_ptr<LinkEnd> link;
};

TEST_F(LocalCallbackService, EachCallReachesItsFunctionByName) {
    const std::string wide = "J\xC3\xBCrgen|\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x99\x82";
    const std::string big(1 << 20, 'a');
    struct Case {
        std::string function;
        std::string argument;
        int code;
        int message_code;
        std::string response;
    };
    const Case cases[] = {
        {"echo", "x", MESSAGE, 5, "echo:x"},
        {"echo", wide, MESSAGE, 5, "echo:" + wide},
        {"echo", big, MESSAGE, 5, "echo:" + big},
        {"ack", "", ACK, 0, ""},
        {"nack", "", NACK, 0, ""},
        {"missing", "x", NOT_FOUND, 0, ""},
        {"", "", NOT_FOUND, 0, ""},
        {"http_request", "POST|http://127.0.0.1/", MESSAGE, 3, ""},
        {"http_request", "GET|ftp://127.0.0.1/", MESSAGE, 4, ""},
        {"http_request", "nothing", MESSAGE, 5, ""},
        {"http_request", big, MESSAGE, 5, ""},
    };
    for (const Case& c : cases) {
        const Reply reply = call(c.function, c.argument);
        EXPECT_EQ(reply.code, c.code) << c.function;
        EXPECT_EQ(reply.message_code, c.message_code) << c.function;
        EXPECT_EQ(reply.response, c.response) << c.function;
    }
    EXPECT_EQ(order(STOP), ENDED);

    // Each call first names the function and its argument on standard output.
    const std::string output = program_output();
    size_t at = 0;
    for (const Case& c : cases) {
        const std::string lines = "FUNCTION NAME BROWSER: " + c.function + "\nARGUMENT:" + c.argument + "\n";
        const size_t found = output.find(lines, at);
        ASSERT_NE(found, std::string::npos) << c.function;
        at = found + lines.size();
    }
}

TEST_F(LocalCallbackService, StopDuringARunningCallStillSendsItsReply) {
    const auto pending = send("block", "");
    pollfd started{started_fd, POLLIN, 0};
    ASSERT_EQ(poll(&started, 1, 30000), 1);
    ASSERT_EQ(write(control_fd, &STOP, 1), 1);
    const Reply reply = wait_reply(pending);
    EXPECT_EQ(reply.code, MESSAGE);
    EXPECT_EQ(reply.message_code, 9);
    EXPECT_EQ(reap(), ENDED);
}

TEST_F(LocalCallbackService, LostConnectionEndsTheLoopByItself) {
    EXPECT_EQ(call("ack", "").code, ACK);
    link.reset();
    EXPECT_EQ(order(AWAIT_END), ENDED);
}

TEST_F(LocalCallbackService, StopWithoutCallsEndsTheLoop) {
    EXPECT_EQ(order(STOP), ENDED);
}

// The runner may stop the service before the pool's thread has begun it.
class LocalCallbackServiceStoppedEarly : public LocalCallbackService {
protected:
    void SetUp() override {
        stop_first = true;
        LocalCallbackService::SetUp();
    }
};

TEST_F(LocalCallbackServiceStoppedEarly, StopBeforeStartKeepsTheLoopFromRunning) {
    // The link stays open: only the early stop can end the task.
    EXPECT_EQ(reap(), ENDED);
}

TEST(LocalCallbackResolverAlone, WithoutClientConnectionStartReturns) {
    auto resolver = std::make_shared<zeph::browser::LocalCallbackResolver>(
        std::make_shared<zeph::browser::BrowserSession>());
    std::thread running([resolver] { resolver->start(); });
    running.join();
    resolver->stop();
}

}  // namespace
