#!/usr/bin/env bash
# Two runs of the printing tests through CUPS at the same time, as two
# developers' test runs on one machine would be:
#   tools/test_cups_side_by_side.sh [build-dir]    (default build, built with its tests)
# Each run starts a print scheduler of its own (tools/cups.sh start DIR, in
# the test's temporary directory) and must find in its own queues exactly the
# jobs it printed, nothing of the other's. Both must pass. Where no private
# scheduler can run (not as root) both skip, unless VOLDRIN_REQUIRE_CUPS=1.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
tests=$build/tests/voldrin_tests
[ -x "$tests" ] || { echo "test_cups_side_by_side: no test binary $tests" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pids=()
for run in 1 2; do
    "$tests" --gtest_filter='CupsPrintingEndToEnd.*' </dev/null >"$work/run$run" 2>&1 &
    pids+=($!)
done
failed=0
for run in 1 2; do
    if wait "${pids[$((run - 1))]}"; then
        echo "test_cups_side_by_side: run $run: $(grep -E '^\[  (PASSED|SKIPPED) ' "$work/run$run" | tr '\n' ' ')"
    else
        echo "test_cups_side_by_side: run $run failed:" >&2
        cat "$work/run$run" >&2
        failed=1
    fi
done
exit "$failed"
