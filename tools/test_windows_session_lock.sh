#!/usr/bin/env bash
# The session lock of the Windows build under Wine, with the real programs:
#   tools/test_windows_session_lock.sh [windows-build-dir]   (default build-windows)
# While a session runs in a directory, at its start-up prompt and again after
# its hand-over to the module, a second session there ends at once with the
# fatal report; once the first session is killed, a new one runs as usual.
# Wine runs in $WINEPREFIX (default: wine-prefix in the Windows build
# directory, made on first use).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/windows_test_common.sh"
build=$(cd "${1:-$root/build-windows}" && pwd)
export WINEPREFIX=${WINEPREFIX:-$build/wine-prefix}

[ -f "$build/VOLDRIN.exe" ] || fail "no Windows build in $build"
ensure_prefix

work=$(mktemp -d)
# The processes working in the session's directory: the anchor and the
# program it runs (Wine does not make them parent and child).
in_figures() {
    local process
    for process in /proc/[0-9]*; do
        [ "$(readlink "$process/cwd" 2>/dev/null)" != "$work/figures" ] || echo "${process#/proc/}"
    done
}
cleanup() {
    # The first session's processes, by their ids, if still there.
    local left
    left=$(in_figures)
    [ -z "$left" ] || kill -KILL $left 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/figures"

# The first session reads its answers from a FIFO kept open here.
mkfifo "$work/answers"
(cd "$work/figures" && exec "$wine" "$build/VOLDRIN.exe" <"$work/answers" >"$work/first") &
disown  # its end is polled for; the shell says nothing of its kill
exec 3>"$work/answers"
shows() { grep -q "$1" "$work/first"; }

# A second session in the same directory must be refused.
second_session() {
    local status=0
    (cd "$work/figures" && printf '\n\n' | "$wine" "$build/VOLDRIN.exe" >"$work/second") || status=$?
    grep -q '^Path/File access error in module VOLDRIN  at address 2B00:0020' "$work/second" ||
        fail "$1: the second session was not refused: $(tail -n 3 "$work/second")"
    [ "$status" -eq 1 ] || fail "$1: the second session ended with status $status, not 1"
    say "$1: a second session is refused"
}

wait_for 30 shows 'Just Press Return for REGULAR Program' || fail "the first session did not start"
second_session "at the start-up prompt"

# REGULAR mode, then the main menu's module option: a hand-over to VOLDRINM.
printf '\n2\n' >&3
wait_for 30 shows 'TYPE OPTION # DESIRED' || fail "the first session did not reach the module"
second_session "in the module"

# Killed: the anchor and the module it runs.
first=$(in_figures)
[ "$(echo $first | wc -w)" -ge 2 ] || fail "the first session has not two processes: $first"
kill -KILL $first
exec 3>&-
gone() { [ -z "$(in_figures)" ]; }
wait_for 30 gone || fail "the first session's processes did not end"

status=0
(cd "$work/figures" && printf '\n5\n' | "$wine" "$build/VOLDRIN.exe" >"$work/third") || status=$?
[ "$status" -eq 0 ] && grep -q 'You may turn off your system' "$work/third" ||
    fail "after the kill a new session did not run (status $status): $(tail -n 3 "$work/third")"
say "after a kill of the first session a new one runs"
