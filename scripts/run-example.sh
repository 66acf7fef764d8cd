#!/usr/bin/env bash
# Runs the example host application (examples/host_app.c): it starts the browser host program
# tavrin, which opens a page in its window; the example answers the page's calls and downloads a
# file through the program's "http_request" function from a local HTTP server. The program ends
# when its window is closed. TAVRIN_EXAMPLE_URL chooses another start page
# (client:///resources/pages/example_autoclose.html closes itself once the download is over).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVRIN_BUILD_DIR:-$top/build}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))
cmake --build "$build" --parallel "$jobs" --target tavrin-example-host tavrin

program="$build/tavrin.app/Contents/MacOS/tavrin"
echo "run-example: using the browser host program $program"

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
