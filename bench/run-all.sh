#!/usr/bin/env bash
# Runs every benchmark in one go and prints their figures (nothing is judged): the framing
# throughput (tavrin_lib_bench), the memory of reading one JSON body (tavrin-json-bench), the
# client library against the stand-in (tavrin-client-bench) and the real program end to end
# (tavrin-e2e-bench, each figure beside its floor: a bare WebKit window (tavrin-bare-window) and the
# 15 ms receive-loop pause, measured in the same run), the last on a private display when there is
# no DISPLAY. Builds what is missing into TAVRIN_BENCH_BUILD_DIR (default build/, RelWithDebInfo).
# Arguments go to tavrin-e2e-bench: [remote calls] [local calls] [starts] [idle seconds] [memory runs].
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVRIN_BENCH_BUILD_DIR:-$top/build}

if [ -z "${TAVRIN_BENCH_PREPARED:-}" ]; then
  # Google Benchmark, curl and the test stand-in's GoogleTest are the tests' packages.
  bash "$top/scripts/install-deps.sh"
  # The build directory may have been configured without tests or benchmarks (the main job's
  # scripts/run-example.sh does): the client benchmark needs the test stand-in.
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  elif grep -qE '^TAVRIN_(TESTS|BENCH):BOOL=OFF' "$build/CMakeCache.txt"; then
    cmake -S "$top" -B "$build" -DTAVRIN_TESTS=ON -DTAVRIN_BENCH=ON
  fi
  jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))
  targets=(tavrin tavrin-bare-window tavrin-e2e-bench tavrin-client-bench tavrin-json-bench)
  grep -q '^benchmark_DIR:PATH=/' "$build/CMakeCache.txt" && targets+=(tavrin_lib_bench)
  cmake --build "$build" --parallel "$jobs" --target "${targets[@]}"
  export TAVRIN_BENCH_PREPARED=1
fi
# Without GTK's accessibility bridge no accessibility bus is started for the private session.
export NO_AT_BRIDGE=1
if [ -z "${DISPLAY:-}" ]; then
  exec "$top/scripts/with-display.sh" bash "$0" "$@"
fi

work=$(mktemp -d /tmp/tavrin-bench.XXXXXX)
# The benchmarks print their figures on standard error; the library's and the program's logs on
# standard output go to this file.
logs=${TAVRIN_BENCH_LOG:-$work/bench.log}
server=""
trap '[ -z "$server" ] || kill "$server" 2>/dev/null; rm -rf "$work"' EXIT

if [ -x "$build/bench/lib/tavrin_lib_bench" ]; then
  echo "== framing over loopback (tavrin_lib_bench)"
  "$build/bench/lib/tavrin_lib_bench" --benchmark_min_time=0.2 >>"$logs"
fi
echo "== memory of reading one JSON body (tavrin-json-bench)"
"$build/bench/formatter/tavrin-json-bench" >>"$logs"
echo "== client library against the stand-in (tavrin-client-bench)"
"$build/bench/client/tavrin-client-bench" >>"$logs"

echo "== the real program end to end (tavrin-e2e-bench)"
mkdir -p "$work/files"
# The download figures: 100 MiB and 1 GiB against curl from the same server.
head -c $((100 * 1024 * 1024)) /dev/urandom >"$work/files/100MiB.bin"
head -c $((1024 * 1024 * 1024)) /dev/urandom >"$work/files/1GiB.bin"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/files" >/dev/null 2>&1 &
server=$!
for _ in $(seq 100); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 0.2)" 2>/dev/null && break
  sleep 0.1
done
# The program loads resources/ and the benchmark's page relative to its working directory.
cd "$top"
"$build/bench/e2e/tavrin-e2e-bench" "http://127.0.0.1:$port/100MiB.bin,http://127.0.0.1:$port/1GiB.bin" "$@" >>"$logs"
