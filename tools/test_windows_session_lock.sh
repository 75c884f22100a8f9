#!/usr/bin/env bash
# The session lock of the Windows build under Wine, with the real programs,
# among Windows sessions and between a Windows and a Linux session:
#   tools/test_windows_session_lock.sh [windows-build-dir [posix-build-dir]]
#   (defaults build-windows and build)
# A first session runs in a folder, Windows (under Wine) in one pass and
# Linux in the other. While it runs, at its start-up prompt and again after
# its hand-over to the module, a second session there, Windows and Linux in
# turn, ends at once with the fatal report. Once the first session is
# killed, a session of either kind runs there as usual. Wine runs in
# $WINEPREFIX (default: wine-prefix in the Windows build directory, made on
# first use).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/windows_test_common.sh"
build=$(cd "${1:-$root/build-windows}" && pwd)
posix=$(cd "${2:-$root/build}" && pwd)
export WINEPREFIX=${WINEPREFIX:-$build/wine-prefix}

[ -f "$build/VOLDRIN.exe" ] || fail "no Windows build in $build"
[ -x "$posix/VOLDRIN" ] || fail "no POSIX build in $posix"
ensure_prefix

work=$(mktemp -d)
figures=
# The processes working in the session's folder: for Windows the anchor and
# the program it runs (Wine does not make them parent and child), for Linux
# the one process of the session.
in_figures() {
    local process
    for process in /proc/[0-9]*; do
        [ "$(readlink "$process/cwd" 2>/dev/null)" != "$figures" ] || echo "${process#/proc/}"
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

# The command of a session of the kind, in $session.
session_of() {
    case $1 in
        windows) session=("$wine" "$build/VOLDRIN.exe") ;;
        linux) session=("$posix/VOLDRIN") ;;
    esac
}

shows() { grep -q "$1" "$work/first"; }
gone() { [ -z "$(in_figures)" ]; }

# A second session of the kind in the same folder must be refused.
second_session() {  # kind where
    local session status=0
    session_of "$1"
    (cd "$figures" && printf '\n\n' | "${session[@]}" >"$work/second") || status=$?
    grep -q '^Path/File access error in module VOLDRIN  at address 2B00:0020' "$work/second" ||
        fail "$first_kind first, $1 $2: the second session was not refused: $(tail -n 3 "$work/second")"
    [ "$status" -eq 1 ] || fail "$first_kind first, $1 $2: the second session ended with status $status, not 1"
    say "$first_kind first: a second session, $1, is refused $2"
}

# A session of the kind runs from its start-up to its end.
whole_session() {  # kind
    local session status=0
    session_of "$1"
    (cd "$figures" && printf '\n5\n' | "${session[@]}" >"$work/third") || status=$?
    [ "$status" -eq 0 ] && grep -q 'You may turn off your system' "$work/third" ||
        fail "$first_kind first: after its kill a $1 session did not run (status $status): $(tail -n 3 "$work/third")"
    say "$first_kind first: after its kill a $1 session runs"
}

for first_kind in windows linux; do
    figures=$work/$first_kind-first
    mkdir "$figures"
    # The first session reads its answers from a FIFO kept open here.
    rm -f "$work/answers" "$work/first"
    mkfifo "$work/answers"
    session_of "$first_kind"
    (cd "$figures" && exec "${session[@]}" <"$work/answers" >"$work/first") &
    disown  # its end is polled for; the shell says nothing of its kill
    exec 3>"$work/answers"

    wait_for 30 shows 'Just Press Return for REGULAR Program' ||
        fail "$first_kind first: the first session did not start"
    second_session windows "at the start-up prompt"
    second_session linux "at the start-up prompt"

    # REGULAR mode, then the main menu's module option: a hand-over to VOLDRINM.
    printf '\n2\n' >&3
    wait_for 30 shows 'TYPE OPTION # DESIRED' || fail "$first_kind first: the first session did not reach the module"
    second_session windows "in the module"
    second_session linux "in the module"

    # Killed: for Windows the anchor and the module it runs.
    first=$(in_figures)
    [ "$first_kind" = linux ] || [ "$(echo $first | wc -w)" -ge 2 ] ||
        fail "the first Windows session has not two processes: $first"
    kill -KILL $first
    exec 3>&-
    wait_for 30 gone || fail "$first_kind first: the first session's processes did not end"

    whole_session windows
    whole_session linux
done
