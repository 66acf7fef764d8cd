#!/usr/bin/env bash
# Runs scripts/run-example.sh against the real program with the example page that closes its window
# once the host application's download is over, and checks what the example printed. The main
# thread's lines come in order; the "http_request" answer comes from a second thread.
# Usage: check_example.sh <build dir>
set -uo pipefail
top=$(cd "$(dirname "$0")/../../.." && pwd)
out=$(mktemp)
trap 'rm -f "$out"' EXIT
TAVRIN_BUILD_DIR=$1 TAVRIN_EXAMPLE_URL=client:///resources/pages/example_autoclose.html \
  timeout 600 bash "$top/scripts/run-example.sh" >"$out" 2>&1
rc=$?
cat "$out"
fail() { echo "check_example: $*" >&2; exit 1; }
[ "$rc" -eq 0 ] || fail "the example exited with $rc"
grep -q '^run-example: using the browser host program' "$out" || fail "the example did not run the program"
grep -qE 'AddressSanitizer|runtime error' "$out" && fail "a sanitizer reported a fault"
grep -qE 'example: http_request answered type 3 code 1: 200\|[^|]*\|/' "$out" || fail "no http_request answer with a saved file"
main=$(grep -E '^example: (page called|program reported|transaction ended|done)' "$out" | tr '\n' '|')
expected='example: page called greet(world)|example: page called ping()|example: transaction ended (status 1)|example: done|'
[ "$main" = "$expected" ] || fail "main thread printed: $main"
echo "check_example: all expected lines present"
