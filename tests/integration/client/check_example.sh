#!/usr/bin/env bash
# Runs the example host application and checks what it printed. The main thread's lines come in
# order; the "http_request" answer comes from a second thread, so it may stand anywhere among them.
set -uo pipefail
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$@" >"$out" 2>&1
rc=$?
cat "$out"
fail() { echo "check_example: $*" >&2; exit 1; }
[ "$rc" -eq 0 ] || fail "the example exited with $rc"
grep -qE 'AddressSanitizer|LeakSanitizer|runtime error' "$out" && fail "a sanitizer reported a fault"
grep -q 'example: http_request answered type 3 code 200' "$out" || fail "no http_request answer"
main=$(grep -E '^example: (page called|program reported|transaction ended|done)' "$out" | tr '\n' '|')
expected='example: page called greet(world)|example: page called ping()|example: program reported error 5: Cannot load URL|example: transaction ended (status 1)|example: done|'
[ "$main" = "$expected" ] || fail "main thread printed: $main"
echo "check_example: all expected lines present"
