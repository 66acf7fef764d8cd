#!/usr/bin/env bash
# The main job in one command: installs the Debian packages that are missing (only those that
# building and running the program and the example need), builds what is missing (without the
# tests), and runs the example host application (examples/host_app.c). The example starts the
# browser host program tavrin through libtavrin-client-capi; tavrin opens the start page
# resources/pages/index.html, whose button calls the host's function "greet" through
# "remote_callback"; the host downloads a file through the program's "http_request" from a local
# HTTP server and prints the result; the page keeps a text in its shared storage across runs.
#
# With a display (DISPLAY set) the window stays until the user closes it. Without one the example
# runs on a private display, where the page runs its conversations by itself: twice, so that the
# second run finds what the first one stored. The command then exits 0 once each conversation has
# worked, and otherwise 1, naming the ones that failed.
#
# Only the example's own lines ("example: ...") are printed; the program's and the library's log
# goes to run-example.log in the build directory, which is shown whole when something failed.
#
# Environment: TAVRIN_BUILD_DIR (default build/), TAVRIN_EXAMPLE_URL (another start page),
# TAVRIN_EXAMPLE_CACHE (the cache directory; default a temporary one), TAVRIN_EXAMPLE_AUTO=1 (the
# automatic run also with a display), TAVRIN_EXAMPLE_RUN_SECONDS (the bound of one automatic run,
# default 240).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVRIN_BUILD_DIR:-$top/build}

if [ -z "${TAVRIN_EXAMPLE_PREPARED:-}" ]; then
  bash "$top/scripts/install-deps.sh" --main
  # Without the tests, whose GoogleTest is not among the main job's packages.
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIN_TESTS=OFF
  fi
  jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))
  cmake --build "$build" --parallel "$jobs" --target tavrin-example-host tavrin
  export TAVRIN_EXAMPLE_PREPARED=1
fi

if [ -z "${DISPLAY:-}" ]; then
  echo "run-example: no DISPLAY; running on a private display, the page runs by itself"
  export TAVRIN_EXAMPLE_AUTO=1
  # No one reads the private display: without GTK's accessibility bridge its session bus starts
  # no accessibility services, whose lines would go around the log.
  export NO_AT_BRIDGE=1
  exec "$top/scripts/with-display.sh" bash "$0" "$@"
fi

program="$build/tavrin.app/Contents/MacOS/tavrin"
echo "run-example: using the browser host program $program"

# A local HTTP server for the download; stopped on exit.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$top/examples" >/dev/null 2>&1 &
server=$!
work=$(mktemp -d /tmp/tavrin-example.XXXXXX)
trap 'kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
if [ -z "${TAVRIN_EXAMPLE_CACHE:-}" ]; then
  export TAVRIN_EXAMPLE_CACHE=$work/cache
  mkdir -p "$TAVRIN_EXAMPLE_CACHE"
fi
for _ in $(seq 100); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 0.2)" 2>/dev/null && break
  sleep 0.1
done

# The program's and the library's log, one file for the whole command.
log=$build/run-example.log
: >"$log"
echo "run-example: the program's and the library's log: $log"
show_log() {
  echo "run-example: the log ($log):"
  cat "$log"
}

# One run of the example, its output appended to the log; only the example's own lines are shown.
# The program loads its pages and scripts relative to the working directory. Arguments before the
# example's own (e.g. a time bound) wrap it. Sets rc to the example's exit code.
run() {
  set +e
  (cd "$top" && "$@" "$build/examples/tavrin-example-host" "$program" \
    "${TAVRIN_EXAMPLE_URL:-client:///resources/pages/index.html}" "GET|http://127.0.0.1:$port/host_app.c") 2>&1 \
    | tee -a "$log" | grep --line-buffered '^example:'
  rc=${PIPESTATUS[0]}
  set -e
}

if [ "${TAVRIN_EXAMPLE_AUTO:-}" != 1 ]; then
  run
  if [ "$rc" -ne 0 ]; then
    show_log
    echo "run-example: the example exited with $rc"
  fi
  exit "$rc"
fi

# The automatic run: the first run stores a text, the second must find it and stores its own.
# A stuck run is ended after a generous bound; whatever did not report success counts as failed.
# A key of this command's own, so that runs side by side never read each other's text; removed
# at the end from the user's shared storage (below the home directory of the user database).
export TAVRIN_EXAMPLE_STORAGE_KEY="run$(tr -dc 'a-z' </dev/urandom | head -c 16 || true)"
stored="$(getent passwd "$(id -u)" | cut -d: -f6)/Library/Application Support/Corvantis/shared_storage/tavrinexample/$TAVRIN_EXAMPLE_STORAGE_KEY"
trap 'kill "$server" 2>/dev/null || true; rm -rf "$work"; rm -f "$stored"' EXIT
failed=()
first="first run $$ $(date +%s)"
second="second run $$ $(date +%s)"
for pass in 1 2; do
  if [ "$pass" = 1 ]; then
    export TAVRIN_EXAMPLE_TOKEN=$first
    unset TAVRIN_EXAMPLE_EXPECT_STORED
  else
    export TAVRIN_EXAMPLE_TOKEN=$second TAVRIN_EXAMPLE_EXPECT_STORED=$first
  fi
  echo "run-example: run $pass of 2" | tee -a "$log"
  start=$(wc -l <"$log")
  run timeout -k 10 "${TAVRIN_EXAMPLE_RUN_SECONDS:-240}"
  for conversation in remote_callback http_request shared_storage; do
    if ! tail -n +"$((start + 1))" "$log" | grep -q "^example: $conversation worked"; then
      failed+=("$conversation (run $pass)")
    fi
  done
  [ "$rc" -eq 0 ] || echo "run-example: run $pass exited with $rc"
done

if [ ${#failed[@]} -ne 0 ]; then
  show_log
  printf 'run-example: FAILED: %s\n' "${failed[@]}"
  exit 1
fi
echo "run-example: every conversation worked: remote_callback, http_request, shared_storage kept across runs"
echo "run-example: the program's and the library's log: $log"
