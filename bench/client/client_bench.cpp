// Client library timings against the test stand-in of the browser host program:
// - the round trip of local_callback (median and 99th percentile),
// - the time from tavrin_start to a successful connection_connect.
// The receive loop pauses 15 ms before its first pass, so ~15 ms per call is the floor.
//
// Usage: tavrin-client-bench [calls (default 300)] [starts (default 20)]
#include "Figures.h"
#include "tavrin/client_capi.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

using bench::ms;

// This driver's figures line up in a column of 40.
void print(const char* what, const std::vector<double>& values) { bench::print(what, values, 40); }

struct Program {
    tavrin_handle_t handle = nullptr;
    connection_t connection{};

    /// Starts the stand-in and connects; the duration from tavrin_start to the connect's return.
    Clock::duration start()
    {
        tavrin_init(&handle, TAVRIN_STANDIN_PATH);
        connection_init(&connection);
        std::snprintf(connection.address, sizeof(connection.address), "127.0.0.1");
        const auto begin = Clock::now();
        const int started = tavrin_start(&handle, &connection);
        spawned = Clock::now() - begin;
        if (started != TAVRIN_START_OK || connection_connect(&connection) != 0) {
            std::fprintf(stderr, "cannot start or connect to the stand-in\n");
            std::exit(1);
        }
        return Clock::now() - begin;
    }

    /// How long tavrin_start alone took.
    Clock::duration spawned{};

    ~Program()
    {
        connection_disconnect(&connection);
        connection_destroy(&connection);
        tavrin_terminate(&handle);
        tavrin_destroy(&handle);
    }
};

} // namespace

int main(int argc, char** argv)
{
    const int calls = argc > 1 ? std::atoi(argv[1]) : 300;
    const int starts = argc > 2 ? std::atoi(argv[2]) : 20;
    setenv("TAVRIN_STANDIN_SCRIPT", "serve-until-close", 1);
    unsetenv("TAVRIN_STANDIN_REPORT");

    std::vector<double> start_times;
    std::vector<double> spawn_times;
    for (int i = 0; i < starts; ++i) {
        Program program;
        start_times.push_back(ms(program.start()));
        spawn_times.push_back(ms(program.spawned));
    }

    std::vector<double> round_trips;
    {
        Program program;
        program.start();
        settings_t settings{};
        std::snprintf(settings.url, sizeof(settings.url), "client:///index.html");
        std::snprintf(settings.cache_path, sizeof(settings.cache_path), "/tmp/tavrin-bench-cache");
        settings.width = 800;
        settings.height = 600;
        transaction_t transaction;
        transaction_init(&transaction);
        if (settings_send_to_browser(&program.connection, &settings) != SETTINGS_ACK ||
            transaction_start(&program.connection, &transaction) != TRANSACTION_START_OK) {
            std::fprintf(stderr, "configuration failed\n");
            return 1;
        }
        const std::string argument(64, 'a');
        for (int i = 0; i < calls; ++i) {
            local_callback_request_t request;
            local_callback_response_t response;
            local_callback_init(&request, &response);
            std::snprintf(request.function_name, sizeof(request.function_name), "echo");
            request.argument = argument.c_str();
            const auto begin = Clock::now();
            const int status = local_callback(&program.connection, &request, &response);
            round_trips.push_back(ms(Clock::now() - begin));
            if (status != LOCAL_CALLBACK_OK || response.length != argument.size()) {
                std::fprintf(stderr, "call %d failed with status %d\n", i, status);
                return 1;
            }
            local_callback_destroy(&request, &response);
        }
        transaction_destroy(&transaction);
    }

    print("tavrin_start alone", spawn_times);
    print("tavrin_start .. connection_connect", start_times);
    print("local_callback round trip", round_trips);
    const auto slowest = std::max_element(round_trips.begin(), round_trips.end()) - round_trips.begin();
    std::fprintf(stderr, "%-40s call %td of %zu\n", "slowest local_callback", slowest + 1, round_trips.size());
    std::fprintf(stderr, "floor: 15 ms receive-loop pause per local_callback; 20 ms pause before the first connect\n");
    return 0;
}
