// End-to-end figures of the real browser host program, driven the way a host application drives it
// (libtavrin-client-capi), on the display given by DISPLAY. Printed, never judged:
// - a page-to-host remote call ("remote_callback"), timed in the page and on the host;
// - a host-to-program local call ("http_request" with an argument the program refuses at once);
// - start-up: tavrin_start until the start page's load event reaches the host;
// - private memory of tavrin and of its WebKit processes on the start page;
// - CPU time of tavrin (with its web process) and of this connected host over idle seconds;
// - "http_request" downloads of each given URL (100 MiB and 1 GiB from bench/run-all.sh) against
//   curl on the same server (time ratio, growth of the program's resident memory during each).
// Each figure is printed beside its floor measured in the same run: start-up and memory beside a
// bare GTK window with one WebKit view at WebKit's defaults (tavrin-bare-window on the same page,
// runs interleaved with the program's), the calls beside the 15 ms receive-loop pause as this
// machine sleeps it. A markdown table of the figures closes the output.
//
// Usage (from the top of the source tree, so that the program finds resources/ and bench/):
//   tavrin-e2e-bench <download URL[,URL...]> [remote calls=250] [local calls=250] [starts=10] [idle s=10]
//                    [memory runs=3]
#include "Figures.h"
#include "tavrin/client_capi.h"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

using bench::median;
using bench::ms;
using bench::print;

// ---- processes ---------------------------------------------------------------------------------

struct ProcessInfo {
    int pid = 0;
    int parent = 0;
    std::string name;
    double cpu_seconds = 0; // user + system
};

std::vector<ProcessInfo> processes()
{
    std::vector<ProcessInfo> found;
    DIR* proc = opendir("/proc");
    if (!proc)
        return found;
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    while (dirent* entry = readdir(proc)) {
        const int pid = std::atoi(entry->d_name);
        if (pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const auto open = text.find('(');
        const auto close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        ProcessInfo info;
        info.pid = pid;
        info.name = text.substr(open + 1, close - open - 1);
        std::istringstream rest(text.substr(close + 2));
        std::string field;
        std::vector<std::string> fields;
        while (rest >> field)
            fields.push_back(field);
        // After the name: state(0) ppid(1) ... utime(11) stime(12).
        if (fields.size() < 13)
            continue;
        info.parent = std::atoi(fields[1].c_str());
        info.cpu_seconds = (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) / ticks;
        found.push_back(info);
    }
    closedir(proc);
    return found;
}

/// The started program (a child of this process) and its descendants (WebKit's processes, and
/// their sandbox launchers where there are any).
struct ProgramProcesses {
    ProcessInfo program;
    std::vector<ProcessInfo> children;
};

/// The process `pid` and its descendants; with no `pid`, the started program (a child of this
/// process named tavrin).
ProgramProcesses program_processes(int pid = 0)
{
    ProgramProcesses result;
    const auto all = processes();
    for (const auto& p : all)
        if (pid ? p.pid == pid : p.parent == getpid() && p.name == "tavrin")
            result.program = p;
    if (!result.program.pid)
        return result;
    std::vector<int> parents{result.program.pid};
    for (std::size_t next = 0; next < parents.size(); ++next)
        for (const auto& p : all)
            if (p.parent == parents[next]) {
                result.children.push_back(p);
                parents.push_back(p.pid);
            }
    return result;
}

/// A field of /proc/<pid>/smaps_rollup or /proc/<pid>/status in kB; 0 when absent.
long kilobytes(int pid, const char* file, const char* key)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::atol(line.c_str() + prefix.size());
    return 0;
}

long private_kilobytes(int pid)
{
    return kilobytes(pid, "smaps_rollup", "Private_Clean") + kilobytes(pid, "smaps_rollup", "Private_Dirty");
}

/// Private memory (kB) of a process tree: the root's, each descendant's under its name, the sum.
struct TreeMemory {
    long total = 0;
    std::vector<std::pair<std::string, long>> parts;
};

TreeMemory tree_memory(int pid)
{
    TreeMemory memory;
    const auto tree = program_processes(pid);
    if (!tree.program.pid)
        return memory;
    memory.parts.emplace_back(tree.program.name, private_kilobytes(tree.program.pid));
    for (const auto& child : tree.children)
        memory.parts.emplace_back(child.name, private_kilobytes(child.pid));
    for (const auto& part : memory.parts)
        memory.total += part.second;
    return memory;
}

double own_cpu_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// ---- one session with the program --------------------------------------------------------------

// The remote callback has no user pointer, so the page's requests reach this one session's state.
std::mutex mutex;
std::condition_variable changed;
bool loaded = false;
Clock::time_point loaded_at;
int remote_calls_wanted = 0; // 0: the page closes its window once loaded (a start-up run)
std::string remote_times;
std::vector<Clock::time_point> echo_arrivals; // the page's calls as they reach this host

int on_remote_callback(remote_callback_reply_t* reply, const char* function_name, const char* argument)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (std::strcmp(function_name, "bench_echo") == 0) {
        echo_arrivals.push_back(Clock::now());
        return REMOTE_CALLBACK_ACK;
    }
    if (std::strcmp(function_name, "bench_loaded") == 0) {
        loaded_at = Clock::now();
        loaded = true;
        changed.notify_all();
        const std::string count = std::to_string(remote_calls_wanted);
        reply->data = static_cast<char*>(std::malloc(count.size() + 1));
        std::memcpy(reply->data, count.c_str(), count.size() + 1);
        reply->length = count.size();
        reply->size = count.size() + 1;
        reply->release = std::free;
        reply->code = 0;
        return REMOTE_CALLBACK_MESSAGE;
    }
    if (std::strcmp(function_name, "bench_remote_times") == 0) {
        remote_times = argument;
        changed.notify_all();
        return REMOTE_CALLBACK_ACK;
    }
    return REMOTE_CALLBACK_NOT_FOUND;
}

class Session {
public:
    /// Starts the program on the bench page and serves its transaction on a thread of its own.
    explicit Session(const std::string& cache)
    {
        tavrin_init(&handle, TAVRIN_PROGRAM_PATH);
        connection_init(&connection);
        std::snprintf(connection.address, sizeof(connection.address), "127.0.0.1");
        begin = Clock::now();
        if (tavrin_start(&handle, &connection) != TAVRIN_START_OK || connection_connect(&connection) != 0)
            fail("cannot start or connect to the program");
        connected_at = Clock::now();
        settings_t settings{};
        std::snprintf(settings.url, sizeof(settings.url), "client:///bench/e2e/pages/bench.html");
        std::snprintf(settings.cache_path, sizeof(settings.cache_path), "%s", cache.c_str());
        settings.width = 800;
        settings.height = 600;
        transaction_init(&transaction);
        transaction.remote_callback = on_remote_callback;
        if (settings_send_to_browser(&connection, &settings) != SETTINGS_ACK ||
            transaction_start(&connection, &transaction) != TRANSACTION_START_OK)
            fail("the configuration failed");
        configured_at = Clock::now();
        server = std::thread([this] { transaction_wait_for_end(&transaction); });
    }

    /// Ends the session: a start-up run's page closes its window itself; otherwise the program is
    /// killed, which ends the transaction's wait as a lost link does.
    ~Session()
    {
        if (remote_calls_wanted)
            tavrin_terminate(&handle);
        server.join();
        tavrin_wait(&handle);
        transaction_destroy(&transaction);
        connection_disconnect(&connection);
        connection_destroy(&connection);
        tavrin_destroy(&handle);
    }

    /// Waits (bounded) until `done` holds; exits the benchmark when it never does.
    template <class Predicate> void wait_for(Predicate done, const char* what)
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (!changed.wait_for(lock, std::chrono::minutes(3), done))
            fail(what);
    }

    static void fail(const char* what)
    {
        std::fprintf(stderr, "e2e-bench: %s\n", what);
        std::exit(1);
    }

    tavrin_handle_t handle = nullptr;
    connection_t connection{};
    transaction_t transaction{};
    Clock::time_point begin;
    Clock::time_point connected_at;  // connection_connect returned
    Clock::time_point configured_at; // settings accepted and ClientStart sent
    std::thread server;
};

void reset(int remote_calls)
{
    std::lock_guard<std::mutex> lock(mutex);
    loaded = false;
    remote_calls_wanted = remote_calls;
    remote_times.clear();
    echo_arrivals.clear();
}

/// One local call; its duration, with the answer's type and code.
Clock::duration local_call(connection_t& connection, const std::string& argument, std::string* answer = nullptr)
{
    local_callback_request_t request;
    local_callback_response_t response;
    local_callback_init(&request, &response);
    std::snprintf(request.function_name, sizeof(request.function_name), "http_request");
    request.argument = argument.c_str();
    const auto begin = Clock::now();
    const int status = local_callback(&connection, &request, &response);
    const auto took = Clock::now() - begin;
    if (status != LOCAL_CALLBACK_OK)
        Session::fail("a local call failed");
    if (answer)
        *answer = std::to_string(response.code) + " " + std::string(response.data ? response.data : "", response.length);
    local_callback_destroy(&request, &response);
    return took;
}

// ---- the floors: the bare WebKit window and the receive-loop pause ----------------------------

/// The bare window (tavrin-bare-window) on the bench page, its standard output read through a pipe;
/// ended with SIGTERM when the object goes.
class BareWindow {
public:
    /// Starts it with its WebKit data and cache under `data_home`.
    explicit BareWindow(const std::string& data_home)
    {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd))
            Session::fail("no working directory");
        const std::string url = std::string("file://") + cwd + "/bench/e2e/pages/bench.html";
        // Made before fork: the child only calls async-signal-safe functions before exec.
        for (const char* below : {"/data", "/cache"})
            std::filesystem::create_directories(data_home + below);
        std::vector<std::string> environment{"XDG_DATA_HOME=" + data_home + "/data",
                                             "XDG_CACHE_HOME=" + data_home + "/cache"};
        for (char** entry = environ; *entry; ++entry)
            if (std::strncmp(*entry, "XDG_DATA_HOME=", 14) != 0 && std::strncmp(*entry, "XDG_CACHE_HOME=", 15) != 0)
                environment.emplace_back(*entry);
        std::vector<char*> envp;
        for (auto& entry : environment)
            envp.push_back(&entry[0]);
        envp.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0)
            Session::fail("no pipe for the bare window");
        begin = Clock::now();
        pid = fork();
        if (pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            execle(TAVRIN_BARE_WINDOW_PATH, "tavrin-bare-window", url.c_str(), "800", "600", nullptr, envp.data());
            _exit(127);
        }
        close(out[1]);
        output = out[0];
        if (pid < 0)
            Session::fail("cannot start the bare window");
    }

    ~BareWindow()
    {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        close(output);
    }

    /// Waits (bounded) until the page's load script has told its load; exits the benchmark when it
    /// never does.
    void wait_loaded()
    {
        std::string seen;
        while (seen.find("loaded\n") == std::string::npos) {
            pollfd ready{output, POLLIN, 0};
            char buffer[64];
            const ssize_t got = poll(&ready, 1, 180000) == 1 ? read(output, buffer, sizeof buffer) : -1;
            if (got <= 0)
                Session::fail("the bare window never loaded its page");
            seen.append(buffer, static_cast<std::size_t>(got));
        }
        loaded_at = Clock::now();
    }

    pid_t pid = -1;
    int output = -1;
    Clock::time_point begin;     // just before fork
    Clock::time_point loaded_at; // the page's "loaded" line read
};

struct StartUpFigures {
    std::vector<double> program;      // tavrin_start .. the start page's first call at the host
    std::vector<double> to_connect;   // tavrin_start .. connection_connect returned
    std::vector<double> to_configure; // tavrin_start .. settings accepted and ClientStart sent
    std::vector<double> bare;         // fork .. the bare window's load script
};

/// `starts` start-ups of the program and of the bare window, interleaved (which goes first
/// alternates); each run's page closes its window (the program's) or is ended (the bare one's).
StartUpFigures start_up_rounds(int starts, const std::string& cache)
{
    StartUpFigures figures;
    const auto program = [&] {
        reset(0);
        Session session(cache);
        session.wait_for([] { return loaded; }, "a start page never loaded");
        figures.program.push_back(ms(loaded_at - session.begin));
        figures.to_connect.push_back(ms(session.connected_at - session.begin));
        figures.to_configure.push_back(ms(session.configured_at - session.begin));
    };
    const auto bare = [&] {
        BareWindow window(cache + "/bare");
        window.wait_loaded();
        figures.bare.push_back(ms(window.loaded_at - window.begin));
    };
    for (int i = 0; i < starts; ++i) {
        if (i % 2) {
            bare();
            program();
        } else {
            program();
            bare();
        }
    }
    return figures;
}

struct MemoryFigures {
    std::vector<double> program; // MB, the program and all its descendants
    std::vector<double> bare;    // MB, the bare window and all its descendants
    TreeMemory last_program, last_bare;
};

/// `runs` rounds of: the bare window, then the program, each on the start page and left idle for
/// `settle` before its private memory is taken.
MemoryFigures memory_rounds(int runs, const std::string& cache, std::chrono::seconds settle)
{
    MemoryFigures figures;
    for (int i = 0; i < runs; ++i) {
        {
            BareWindow window(cache + "/bare");
            window.wait_loaded();
            std::this_thread::sleep_for(settle);
            figures.last_bare = tree_memory(window.pid);
            figures.bare.push_back(figures.last_bare.total / 1024.0);
        }
        {
            reset(-1);
            Session session(cache);
            session.wait_for([] { return loaded; }, "a start page never loaded");
            std::this_thread::sleep_for(settle);
            figures.last_program = tree_memory(program_processes().program.pid);
            figures.program.push_back(figures.last_program.total / 1024.0);
        }
    }
    return figures;
}

void print_memory(const char* who, const TreeMemory& memory)
{
    for (const auto& part : memory.parts)
        std::fprintf(stderr, "%-44s %ld kB\n", (std::string("private memory: ") + who + ": " + part.first).c_str(),
                     part.second);
}

/// One receive-loop pause as this machine sleeps it (15,000,000 ns, as the protocol sleeps), in ms.
double one_pause()
{
    const auto begin = Clock::now();
    std::this_thread::sleep_for(std::chrono::nanoseconds(15000000));
    return ms(Clock::now() - begin);
}

/// `count` pauses on a thread of their own whose timer slack is `slack_ns`, beside whatever else runs.
std::thread pauses_beside(int count, unsigned long slack_ns, std::vector<double>& into)
{
    return std::thread([count, slack_ns, &into] {
        prctl(PR_SET_TIMERSLACK, slack_ns);
        for (int i = 0; i < count; ++i)
            into.push_back(one_pause());
    });
}

/// Every figure with its floor, then the table of the figures against their aims.
void print_figures_beside_floors(const StartUpFigures& starts, const MemoryFigures& memory,
                                 const std::vector<double>& remote, const std::vector<double>& remote_at_host,
                                 const std::vector<double>& local, const std::vector<double>& pause_fine,
                                 const std::vector<double>& pause_default)
{
    print_memory("tavrin", memory.last_program);
    print_memory("bare window", memory.last_bare);
    const auto megabytes = [](const char* what, const std::vector<double>& values) {
        std::string runs;
        for (const double value : values)
            runs += " " + std::to_string(static_cast<long>(value + 0.5));
        std::fprintf(stderr, "%-44s median %.1f MB; each run (MB):%s\n", what, median(values), runs.c_str());
    };
    megabytes("private memory: tavrin and its processes", memory.program);
    megabytes("private memory: bare window and its processes", memory.bare);
    print("start-up: tavrin_start .. connected", starts.to_connect);
    print("start-up: tavrin_start .. configured", starts.to_configure);
    print("start-up: tavrin_start .. page's first call", starts.program);
    print("start-up: bare window start .. load script", starts.bare);
    print("remote call page -> host (in the page, 1 ms)", remote);
    print("remote call page -> host (at the host)", remote_at_host);
    print("local call host -> program", local);
    print("15 ms pause, 1 ns timer slack (program)", pause_fine);
    print("15 ms pause, default timer slack (host)", pause_default);

    std::fprintf(stderr, "\n| figure | measured (median) | floor, same run (median) | against the floor | aim |\n");
    std::fprintf(stderr, "|---|---|---|---|---|\n");
    bench::print_row("start: `tavrin_start` to the start page's first call", median(starts.program),
                     median(starts.bare), "bare window", "ms", "at most 1.05x");
    bench::print_row("page -> host remote call, at the host between consecutive calls", median(remote_at_host),
                     median(pause_fine), "pause (1 ns slack)", "ms", "at most 16.3 ms");
    bench::print_row("host -> program local call", median(local), median(pause_default), "pause (default slack)",
                     "ms", "at most 15.3 ms");
    bench::print_row("private memory of the program and its WebKit processes, start page", median(memory.program),
                     median(memory.bare), "bare window", "MB", "at most bare window + 5 MB");
}

// ---- downloads ---------------------------------------------------------------------------------

/// Sets the peak resident size of `pid` back to its present size; false where the kernel refuses.
bool reset_peak_resident(int pid)
{
    std::ofstream clear("/proc/" + std::to_string(pid) + "/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

/// Each of the comma-separated `urls` fetched by curl and by the program, interleaved over a few
/// rounds on the same server (curl first in each round, so that both meet a warm page cache; curl
/// saves its copy next to the program's, as the program saves what it fetched), with the
/// program's peak resident memory during each of its downloads.
void download_figures(connection_t& connection, int program, const std::string& cache, const std::string& urls)
{
    constexpr int rounds = 5;
    // A command's time in milliseconds; negative when it failed.
    const auto timed = [](const std::string& command) {
        const auto begin = Clock::now();
        const int status = std::system(command.c_str());
        const double took = ms(Clock::now() - begin);
        if (status != 0) {
            std::fprintf(stderr, "%-44s status %d: %s\n", "download: a command failed", status, command.c_str());
            return -1.0;
        }
        return took;
    };
    std::istringstream list(urls);
    std::string url;
    while (std::getline(list, url, ',')) {
        const std::string label = "download " + url.substr(url.rfind('/') + 1);
        std::vector<double> curl_null;
        std::vector<double> curl;
        std::vector<double> program_ms;
        std::vector<double> ratio;
        long growth_kb = 0;
        long before_kb = 0;
        bool peak_reset = true;
        const std::string curl_file = cache + "/curl.bin";
        for (int round = 0; round < rounds; ++round) {
            const double to_null = timed("curl -s -o /dev/null '" + url + "'");
            const double to_file = timed("curl -s -o '" + curl_file + "' '" + url + "'");
            if (to_null < 0 || to_file < 0)
                continue; // a round without its floor
            curl_null.push_back(to_null);
            curl.push_back(to_file);
            const long rss_before = kilobytes(program, "status", "VmRSS");
            peak_reset = reset_peak_resident(program) && peak_reset;
            std::string answer;
            program_ms.push_back(ms(local_call(connection, "GET|" + url, &answer)));
            ratio.push_back(program_ms.back() / curl.back());
            const long peak = kilobytes(program, "status", "VmHWM");
            if (peak - rss_before > growth_kb) {
                growth_kb = peak - rss_before;
                before_kb = rss_before;
            }
            const auto last_bar = answer.rfind('|');
            const std::string saved = last_bar == std::string::npos ? std::string() : answer.substr(last_bar + 1);
            if (program_ms.size() == 1) {
                std::fprintf(stderr, "%-44s %s\n", (label + " answer").c_str(), answer.c_str());
                const bool same = !saved.empty() && std::system(("cmp -s '" + saved + "' '" + curl_file + "'").c_str()) == 0;
                std::fprintf(stderr, "%-44s %s\n", (label + ": same bytes as curl's").c_str(), same ? "yes" : "NO");
            }
            std::remove(curl_file.c_str());
            if (!saved.empty())
                std::remove(saved.c_str());
        }
        print((label + ": curl to a file (floor)").c_str(), curl);
        print((label + ": curl to /dev/null").c_str(), curl_null);
        print((label + ": tavrin").c_str(), program_ms);
        if (ratio.empty())
            continue;
        std::sort(ratio.begin(), ratio.end());
        std::fprintf(stderr, "%-44s median %.2f of curl's time (min %.2f, max %.2f)\n", (label + ": ratio").c_str(),
                     ratio[ratio.size() / 2], ratio.front(), ratio.back());
        std::fprintf(stderr, "%-44s %ld kB at most (from %ld kB; %s)\n",
                     (label + ": tavrin RSS growth").c_str(), growth_kb, before_kb,
                     peak_reset ? "peak reset before each download" : "lifetime peak, not resettable here");
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <download URL[,URL...]> [remote calls] [local calls] [starts] [idle seconds] [memory runs]\n",
                     argv[0]);
        return 2;
    }
    const std::string download_url = argv[1];
    const int remote_calls = argc > 2 ? std::atoi(argv[2]) : 250;
    const int local_calls = argc > 3 ? std::atoi(argv[3]) : 250;
    const int starts = argc > 4 ? std::atoi(argv[4]) : 10;
    const int idle_seconds = argc > 5 ? std::atoi(argv[5]) : 10;
    const int memory_runs = argc > 6 ? std::atoi(argv[6]) : 3;
    char cache_template[] = "/tmp/tavrin-e2e-bench.XXXXXX";
    const char* cache = mkdtemp(cache_template);
    if (!cache)
        Session::fail("cannot make a cache directory");

    const std::string load_at_start = bench::load_average();
    const StartUpFigures starts_seen = start_up_rounds(starts, cache);
    const MemoryFigures memory = memory_rounds(memory_runs, cache, std::chrono::seconds(2));

    reset(remote_calls);
    std::vector<double> remote;
    std::vector<double> remote_at_host;
    std::vector<double> local;
    std::vector<double> pause_fine;    // on a thread with 1 ns timer slack, as the program's
    std::vector<double> pause_default; // on this host's thread, at its default timer slack
    {
        Session session(cache);
        std::thread pauses = pauses_beside(remote_calls, 1, pause_fine);
        session.wait_for([] { return !remote_times.empty(); }, "the page's remote calls never ended");
        pauses.join();
        {
            std::istringstream in(remote_times);
            std::string item;
            while (std::getline(in, item, ','))
                remote.push_back(std::atof(item.c_str()));
            if (remote.size() != static_cast<std::size_t>(remote_calls))
                std::fprintf(stderr, "page reported: %s\n", remote_times.c_str());
            // From one call's arrival to the next: the answer's way back to the page and the next
            // call's way here, one whole round trip, at this clock's resolution.
            std::lock_guard<std::mutex> lock(mutex);
            for (std::size_t i = 1; i < echo_arrivals.size(); ++i)
                remote_at_host.push_back(ms(echo_arrivals[i] - echo_arrivals[i - 1]));
        }

        const auto running = program_processes();

        // Idle CPU: nothing asked of anyone for a while (a measurement span, not an ordering).
        const double host_before = own_cpu_seconds();
        double program_before = running.program.cpu_seconds;
        double children_before = 0;
        for (const auto& child : running.children)
            children_before += child.cpu_seconds;
        std::this_thread::sleep_for(std::chrono::seconds(idle_seconds));
        const auto after = program_processes();
        double children_after = 0;
        for (const auto& child : after.children)
            children_after += child.cpu_seconds;
        std::fprintf(stderr, "%-44s %.3f s of %d s\n", "idle CPU: tavrin", after.program.cpu_seconds - program_before,
                    idle_seconds);
        std::fprintf(stderr, "%-44s %.3f s of %d s\n", "idle CPU: tavrin's children (WebKit)", children_after - children_before,
                    idle_seconds);
        std::fprintf(stderr, "%-44s %.3f s of %d s\n", "idle CPU: connected host", own_cpu_seconds() - host_before, idle_seconds);

        // Local calls: an argument the download function refuses before any network access.
        // Each is followed by one pause on this thread, the local call's floor.
        for (int i = 0; i < local_calls; ++i) {
            local.push_back(ms(local_call(session.connection, "not a request")));
            pause_default.push_back(one_pause());
        }

        download_figures(session.connection, running.program.pid, cache, download_url);
    }

    print_figures_beside_floors(starts_seen, memory, remote, remote_at_host, local, pause_fine, pause_default);
    std::fprintf(stderr, "machine load (1, 5, 15 min): %s at the start, %s at the end; %ld cores\n", load_at_start.c_str(),
                 bench::load_average().c_str(), sysconf(_SC_NPROCESSORS_ONLN));
    return 0;
}
