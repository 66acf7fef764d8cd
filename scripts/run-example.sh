#!/usr/bin/env bash
# Runs the example host application (examples/host_app.c): it starts the browser host program,
# opens a page, answers the page's calls and downloads a file through the program's
# "http_request" function from a local HTTP server. Until the browser host program is built,
# the example runs against the test stand-in of the program (tests/integration/client/standin).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVRIN_BUILD_DIR:-$top/build}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))
cmake --build "$build" --parallel "$jobs" --target tavrin-example-host

program="$build/tavrin.app/Contents/MacOS/tavrin"
if cmake --build "$build" --parallel "$jobs" --target tavrin >/dev/null 2>&1 && [ -x "$program" ]; then
  echo "run-example: using the browser host program $program"
else
  cmake --build "$build" --parallel "$jobs" --target tavrin-standin
  program=$(find "$build/tests/integration/client" -maxdepth 1 -name tavrin-standin -type f | head -n1)
  echo "run-example: the browser host program is not built; using the stand-in $program"
  # What the stand-in does after ClientStart: take the download call, call three of the
  # example's functions, report a failed page load, then close the link.
  export TAVRIN_STANDIN_SCRIPT=${TAVRIN_STANDIN_SCRIPT:-"serve:1;remote:greet:world;remote:ping:;remote:unknown:x;error:5:Cannot load URL;close"}
  export TAVRIN_STANDIN_REPORT=${TAVRIN_STANDIN_REPORT:-/dev/stdout}
fi

# A local HTTP server for the download; stopped on exit.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$top/examples" >/dev/null 2>&1 &
server=$!
cache=""
if [ -z "${TAVRIN_EXAMPLE_CACHE:-}" ]; then
  cache=$(mktemp -d /tmp/tavrin-example-cache.XXXXXX)
  export TAVRIN_EXAMPLE_CACHE=$cache
fi
trap 'kill "$server" 2>/dev/null || true; [ -z "$cache" ] || rm -rf "$cache"' EXIT
for _ in $(seq 50); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 0.2)" 2>/dev/null && break
  sleep 0.1
done

# The program loads its pages and scripts relative to the working directory.
cd "$top"
"$build/examples/tavrin-example-host" "$program" "${TAVRIN_EXAMPLE_URL:-client:///resources/pages/index.html}" \
  "GET|http://127.0.0.1:$port/host_app.c"
