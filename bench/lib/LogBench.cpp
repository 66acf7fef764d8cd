// The cost of one log line (formatting, the record through Boost.Log's default sink, the flush),
// as every call path of the program and the client library pays it several times per call.
// Standard output goes to /dev/null while it runs (see FramedTransferBench.cpp's main).

#include "lib/log/Log.h"

#include <benchmark/benchmark.h>

namespace {

using lib::log::Log;

void BM_LogLine(benchmark::State& state)
{
    int n = 0;
    for (auto _ : state)
        Log::log(Log::INFO, "%s: DEBUG - receiving received! %i", "receive", ++n);
}
BENCHMARK(BM_LogLine);
// Several threads logging at once, as the network thread, the workers and the UI thread do.
BENCHMARK(BM_LogLine)->Threads(4)->UseRealTime();

} // namespace
