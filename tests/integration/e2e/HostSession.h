#pragma once
/// A host application inside the test process: the real program started and driven through the
/// client library's C interface, with recorded and scripted answers to its remote calls and
/// error reports.

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ProcessTools.h"
#include "WorkDir.h"
#include "tavrin/client_capi.h"

namespace tavrin_e2e {

/// How the host application answers one remote function.
struct Answer {
    Answer(int result = REMOTE_CALLBACK_ACK, int code = 0, std::string text = std::string())
        : result(result), code(code), text(std::move(text)) {}
    int result;       ///< a RemoteCallbackResponse value
    int code;         ///< with REMOTE_CALLBACK_MESSAGE
    std::string text; ///< with REMOTE_CALLBACK_MESSAGE
};

/// One program and its link. At most one exists at a time: the C callbacks carry no user data.
class HostSession {
public:
    /// Starts the program with `work` as its working directory, its output into a log file,
    /// and connects to it.
    explicit HostSession(const WorkDir& work);
    /// Ends a running transaction by closing the program's windows (or killing a program without
    /// one) and waits for the program's end.
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    /// True once started and connected.
    bool connected() const { return is_connected; }
    /// Sends the settings; a SETTINGS_* value.
    int configure(const std::string& url, const std::string& cache, int width = 800, int height = 600);
    /// Starts the transaction and serves it on a thread of its own; false when it could not start.
    bool begin();

    /// How calls of `function_name` are answered from now on (others: REMOTE_CALLBACK_NOT_FOUND).
    void answer(const std::string& function_name, const Answer& answer);
    /// Runs on the transaction's thread before `function_name` is answered.
    void before_answer(const std::string& function_name, std::function<void()> action);
    /// The result the error callback gives from now on (ERROR_HANDLER_ACK at first).
    void answer_errors(int result);

    /// Every remote call received so far: function name and argument.
    std::vector<std::pair<std::string, std::string>> calls();
    /// Every error report received so far: code and message.
    std::vector<std::pair<int, std::string>> errors();
    /// Waits for a call of `function_name`; its argument, or nothing after `limit`.
    std::optional<std::string> wait_call(const std::string& function_name, std::chrono::seconds limit = kWait);
    /// Waits for `count` error reports.
    bool wait_errors(size_t count, std::chrono::seconds limit = kWait);

    /// The result of transaction_wait_for_end once it has returned within `limit`.
    std::optional<int> wait_end(std::chrono::seconds limit = kWait);
    /// The program's exit status (as waitpid gives it) once it has ended within `limit`; the
    /// library then reaps it.
    std::optional<int> wait_exit(std::chrono::seconds limit = kWait);
    /// True while the program has not ended.
    bool running();

    /// Calls the program's function; the LOCAL_CALLBACK_* value, with type, code and text.
    int local(const std::string& function_name, const std::string& argument, int& type, int& code,
              std::string& text);

    connection_t& link() { return connection; }
    pid_t pid() const { return program; }
    /// What the program has written so far.
    std::string log() const;

    /// The remote callback of the one session; runs on the transaction's thread.
    static int remote_callback(remote_callback_reply_t* reply, const char* function_name, const char* argument);
    /// The error callback of the one session; runs on the transaction's thread.
    static int error_callback(int code, const char* message);

private:
    // The test's thread; inside the library the transaction's thread also uses `connection` and
    // `transaction`.
    tavrin_handle_t handle = nullptr;
    connection_t connection{};
    transaction_t transaction{};
    std::future<int> session;
    std::optional<int> ended; ///< the transaction's result once it has returned
    bool is_connected = false;
    bool began = false;
    bool reaped = false;
    pid_t program = -1;
    std::string log_path;

    // Shared with the callbacks on the transaction's thread; guarded by `mutex`.
    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, Answer> answers;
    std::map<std::string, std::function<void()>> actions;
    int error_result = ERROR_HANDLER_ACK;
    std::vector<std::pair<std::string, std::string>> received;
    std::vector<std::pair<int, std::string>> reported;
};

} // namespace tavrin_e2e
