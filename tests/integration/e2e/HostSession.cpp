/*
 * Starts the program, connects to it and serves one transaction on a second thread, while the
 * test's thread scripts the answers and waits for results. The order is construct, configure,
 * begin, then the waits. The library's callbacks find the session through `active`, record what
 * arrives under the mutex and wake the waiting test through `changed`. The program's end is first
 * observed without reaping it; `reaped` then keeps later calls and the destructor from waiting for
 * the same pid again.
 */
#include "HostSession.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// After the test framework: the X headers define names such as None and Bool.
#include "Desktop.h"

namespace tavrin_e2e {
namespace {

// The one session whose callbacks the library calls (on the transaction's thread).
HostSession* active = nullptr;

// The program inherits the caller's working directory and standard streams: both are set for
// the moment of the start only.
class StartScope {
public:
    StartScope(const std::string& directory, const std::string& log_path)
    {
        // Text still buffered here would land in the program's log if it were flushed while the
        // descriptors are swapped.
        std::fflush(stdout);
        std::fflush(stderr);
        char* here = getcwd(nullptr, 0);
        previous = here ? here : "/";
        std::free(here);
        // These duplicates keep the test's own streams reachable, so that the destructor can put
        // them back.
        saved_out = dup(STDOUT_FILENO);
        saved_err = dup(STDERR_FILENO);
        const int log = open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        close(log);
        // When this fails, the session does not start the program and the destructor has no
        // directory to restore.
        changed = chdir(directory.c_str()) == 0;
    }
    ~StartScope()
    {
        if (changed && chdir(previous.c_str()) != 0)
            std::perror("chdir");
        dup2(saved_out, STDOUT_FILENO);
        dup2(saved_err, STDERR_FILENO);
        close(saved_out);
        close(saved_err);
    }
    bool changed = false;

private:
    std::string previous;
    int saved_out = -1;
    int saved_err = -1;
};

} // namespace

HostSession::HostSession(const WorkDir& work)
{
    active = this;
    log_path = work.path + "/program.log";
    tavrin_init(&handle, TAVRIN_PROGRAM);
    connection_init(&connection);
    std::strcpy(connection.address, "127.0.0.1");
    {
        StartScope scope(work.path, log_path);
        // An early return leaves `program` at -1 and `is_connected` false: connected() reports it,
        // and the destructor then has no process to wait for.
        if (!scope.changed || tavrin_start(&handle, &connection) != TAVRIN_START_OK)
            return;
    }
    program = child_running(getpid(), TAVRIN_PROGRAM);
    is_connected = connection_connect(&connection) == CONNECTION_CONNECT_OK;
}

HostSession::~HostSession()
{
    // The future is no longer valid once wait_end has taken its result, so this block runs only
    // for a transaction whose end nobody has collected.
    if (began && session.valid()) {
        // The user's way out: the program closes the link as its last window closes, and the
        // transaction then returns. Without a window the program is killed, which closes it too.
        Desktop desktop;
        bool asked = false;
        // close() stands left of the `||` so that each window is asked, even after an earlier one
        // has accepted.
        for (Window window : desktop.windows_of(program))
            asked = desktop.close(window) || asked;
        // With no window asked there is nothing to wait for, and the program is terminated at
        // once.
        if (!asked || session.wait_for(kWait) != std::future_status::ready) {
            if (asked)
                ADD_FAILURE() << "the transaction did not end after the windows were closed\n" << log();
            tavrin_terminate(&handle);
            reaped = true;
        }
        // The transaction's thread uses `transaction` and `connection`, so it must have returned
        // before they are destroyed below.
        session.wait();
    }
    // This tests whether the optional is filled, not the exit code: an exit with 0 passes, and
    // only running past the limit fails.
    if (!reaped && program > 0 && !wait_exit()) {
        ADD_FAILURE() << "the program did not end after its session\n" << log();
        tavrin_terminate(&handle);
    }
    transaction_destroy(&transaction);
    connection_destroy(&connection);
    tavrin_destroy(&handle);
    // Every run of the sanitized program is also checked for what the sanitizers found.
    const std::string text = log();
    if (text.find("ERROR: AddressSanitizer") != std::string::npos || text.find("runtime error:") != std::string::npos)
        ADD_FAILURE() << "the program reported a sanitizer fault:\n" << text;
    std::remove(log_path.c_str());
    active = nullptr;
}

int HostSession::configure(const std::string& url, const std::string& cache, int width, int height)
{
    settings_t settings{};
    // The struct starts zeroed and the last byte is never written, so the text stays terminated; a
    // longer URL is cut.
    std::strncpy(settings.url, url.c_str(), sizeof(settings.url) - 1);
    std::strncpy(settings.cache_path, cache.c_str(), sizeof(settings.cache_path) - 1);
    settings.width = width;
    settings.height = height;
    return settings_send_to_browser(&connection, &settings);
}

bool HostSession::begin()
{
    transaction_init(&transaction);
    // Both callbacks are in place before the start, so the first call from the page already finds
    // them.
    transaction.remote_callback = &HostSession::remote_callback;
    transaction.error_callback = &HostSession::error_callback;
    if (transaction_start(&connection, &transaction) != TRANSACTION_START_OK)
        return false;
    // The launch policy forces a real thread; a deferred task would serve nothing until someone
    // waited for it.
    session = std::async(std::launch::async, [this] { return transaction_wait_for_end(&transaction); });
    began = true;
    return true;
}

void HostSession::answer(const std::string& function_name, const Answer& given)
{
    std::lock_guard<std::mutex> lock(mutex);
    answers[function_name] = given;
}

void HostSession::before_answer(const std::string& function_name, std::function<void()> action)
{
    std::lock_guard<std::mutex> lock(mutex);
    actions[function_name] = std::move(action);
}

void HostSession::answer_errors(int result)
{
    std::lock_guard<std::mutex> lock(mutex);
    error_result = result;
}

std::vector<std::pair<std::string, std::string>> HostSession::calls()
{
    std::lock_guard<std::mutex> lock(mutex);
    return received;
}

std::vector<std::pair<int, std::string>> HostSession::errors()
{
    std::lock_guard<std::mutex> lock(mutex);
    return reported;
}

std::optional<std::string> HostSession::wait_call(const std::string& function_name, std::chrono::seconds limit)
{
    std::unique_lock<std::mutex> lock(mutex);
    std::optional<std::string> found;
    // The predicate runs before the first sleep, so a call that came earlier is found at once.
    // Calls are not consumed: after "echo" with 5 and then true, each wait for "echo" gives 5.
    changed.wait_for(lock, limit, [&] {
        for (const auto& [name, argument] : received)
            if (name == function_name) {
                found = argument;
                return true;
            }
        return false;
    });
    return found;
}

bool HostSession::wait_errors(size_t count, std::chrono::seconds limit)
{
    std::unique_lock<std::mutex> lock(mutex);
    // The count runs from the start of the session, not from this call.
    return changed.wait_for(lock, limit, [&] { return reported.size() >= count; });
}

std::optional<int> HostSession::wait_end(std::chrono::seconds limit)
{
    // A future's get() works once only; the result is kept in `ended`, so later calls return it
    // without waiting.
    if (!ended && began && session.valid() && session.wait_for(limit) == std::future_status::ready)
        ended = session.get();
    return ended;
}

bool HostSession::running()
{
    if (program <= 0 || reaped)
        return false;
    // With WNOHANG, waitid also returns 0 when the child has not ended, and si_pid staying 0 is
    // what tells the two apart.
    siginfo_t info{};
    // WNOWAIT leaves the ended program to the library, which reaps it in tavrin_wait.
    return waitid(P_PID, static_cast<id_t>(program), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

// The status is given once: after a successful call `reaped` is set and further calls return
// nothing.
std::optional<int> HostSession::wait_exit(std::chrono::seconds limit)
{
    if (program <= 0 || reaped)
        return std::nullopt;
    siginfo_t info{};
    const bool ended = poll_until(
        [&] {
            info = siginfo_t{};
            return waitid(P_PID, static_cast<id_t>(program), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                   info.si_pid == program;
        },
        limit);
    if (!ended)
        return std::nullopt;
    // The program has already ended and its status is held in `info`, so reaping it now loses
    // nothing. An exit with 0 gives 0, a SIGKILL gives -9.
    tavrin_wait(&handle);
    reaped = true;
    // The exit code, or minus the number of the signal that ended the program.
    return info.si_code == CLD_EXITED ? info.si_status : -info.si_status;
}

int HostSession::local(const std::string& function_name, const std::string& argument, int& type, int& code,
                       std::string& text)
{
    local_callback_request_t request;
    local_callback_response_t response;
    local_callback_init(&request, &response);
    std::strncpy(request.function_name, function_name.c_str(), sizeof(request.function_name) - 1);
    // Only the pointer is stored here, so `argument` has to outlive the call below.
    request.argument = argument.c_str();
    const int status = local_callback(&connection, &request, &response);
    type = response.type;
    code = response.code;
    // The text is copied out before the response is destroyed; null data becomes an empty text.
    text.assign(response.data ? response.data : "", response.data ? response.length : 0);
    local_callback_destroy(&request, &response);
    return status;
}

std::string HostSession::log() const
{
    return read_file(log_path);
}

int HostSession::remote_callback(remote_callback_reply_t* reply, const char* function_name, const char* argument)
{
    HostSession* self = active;
    if (!self)
        return REMOTE_CALLBACK_NOT_FOUND;
    Answer given;
    // A default Answer acknowledges, so a function without a scripted answer needs this result set
    // explicitly.
    given.result = REMOTE_CALLBACK_NOT_FOUND;
    std::function<void()> action;
    {
        // The answer and the action are copied out and the lock is released before the action
        // runs. An action that called answer() or calls() with the mutex still held would
        // deadlock.
        std::lock_guard<std::mutex> lock(self->mutex);
        self->received.emplace_back(function_name, argument);
        const auto found = self->answers.find(function_name);
        if (found != self->answers.end())
            given = found->second;
        const auto act = self->actions.find(function_name);
        if (act != self->actions.end())
            action = act->second;
    }
    // Waiters wake before the action runs and before the page has its reply, so wait_call
    // returning does not mean the call was answered.
    self->changed.notify_all();
    if (action)
        action();
    if (given.result == REMOTE_CALLBACK_MESSAGE) {
        // The reply gets its own malloc'd copy, paired with free as its release function, because
        // `given` dies on return. For "tock" the length is 4 and the size 5, with the terminating
        // zero.
        reply->data = strdup(given.text.c_str());
        reply->length = given.text.size();
        reply->size = given.text.size() + 1;
        reply->release = free;
        reply->code = given.code;
    }
    return given.result;
}

int HostSession::error_callback(int code, const char* message)
{
    HostSession* self = active;
    if (!self)
        return ERROR_HANDLER_ACK;
    int result = ERROR_HANDLER_ACK;
    {
        std::lock_guard<std::mutex> lock(self->mutex);
        self->reported.emplace_back(code, message ? message : "");
        // Read under the same lock that records the report, so answer_errors can be called while
        // the transaction runs.
        result = self->error_result;
    }
    self->changed.notify_all();
    return result;
}

} // namespace tavrin_e2e
