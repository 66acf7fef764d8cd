#!/usr/bin/env bash
# Runs scripts/run-example.sh against the real program as a user without a display does: the
# script takes a private display and the start page runs its conversations by itself, twice.
# Then a start page that closes its window at once: the command must fail, naming what did not work.
# Usage: check_example.sh <build dir>
set -uo pipefail
top=$(cd "$(dirname "$0")/../../.." && pwd)
out=$(mktemp)
trap 'rm -f "$out"' EXIT
fail() { echo "check_example: $*" >&2; exit 1; }

run_example() {
  env -u DISPLAY -u TAVRIN_EXAMPLE_AUTO TAVRIN_BUILD_DIR="$1" TAVRIN_EXAMPLE_PREPARED=1 TAVRIN_EXAMPLE_RUN_SECONDS=120 "${@:2}" \
    timeout 280 bash "$top/scripts/run-example.sh" >"$out" 2>&1
}

run_example "$1"
rc=$?
cat "$out"
[ "$rc" -eq 0 ] || fail "the example exited with $rc"
grep -qE 'AddressSanitizer|runtime error' "$out" && fail "a sanitizer reported a fault"
grep -q '^run-example: no DISPLAY; running on a private display' "$out" || fail "no private display"
[ "$(grep -c '^example: page called greet(world)$' "$out")" -eq 2 ] || fail "the button's call did not reach the host twice"
[ "$(grep -c '^example: every conversation worked$' "$out")" -eq 2 ] || fail "a run did not report every conversation"
grep -qE '^example: http_request answered type 3 code 1: 200\|[^|]*\|/' "$out" || fail "no http_request answer with a saved file"
grep -q "^example: shared_storage worked: the earlier run's value was kept$" "$out" || fail "the second run did not find the first run's value"
grep -q '^run-example: every conversation worked' "$out" || fail "no final line"

# A page that closes its window before any conversation: each run names the page's two conversations.
run_example "$1" "TAVRIN_EXAMPLE_URL=data:text/html,<script>window.close()</script>"
rc=$?
cat "$out"
[ "$rc" -ne 0 ] || fail "a page that closes at once still counted as success"
for name in "remote_callback (run 1)" "shared_storage (run 1)" "remote_callback (run 2)" "shared_storage (run 2)"; do
  grep -qF "run-example: FAILED: $name" "$out" || fail "the failure of $name was not named"
done
grep -q '^run-example: every conversation worked' "$out" && fail "success reported after a failure"
echo "check_example: all expected lines present"
