#!/usr/bin/env bash
# The Windows session's anchor under Wine, at a console in tmux:
#   tools/test_windows_anchor.sh [windows-build-dir]   (default build-windows)
# A console's command script starts VOLDRIN.exe, which hands over to the
# module and waits for it as the session's anchor; the module is killed. The
# anchor must end with status 1 and one line on standard error naming the
# module, and leave the console's modes as it found them: the script's next
# answer line is echoed as it is typed and read whole. Wine runs in
# $WINEPREFIX (default: wine-prefix in the Windows build directory, made on
# first use).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/windows_test_common.sh"
build=$(cd "${1:-$root/build-windows}" && pwd)
export WINEPREFIX=${WINEPREFIX:-$build/wine-prefix}

[ -f "$build/VOLDRIN.exe" ] || fail "no Windows build in $build"
ensure_prefix

work=$(mktemp -d)
pane_socket=$work/tmux
figures=$work/figures
mkdir "$figures"
cleanup() {
    pane_close
    rm -rf "$work"
}
trap cleanup EXIT

# The command script: the session, its status, then a line read as a
# command script reads one.
printf '%s\r\n' '@echo off' "\"$(windows_path "$build/VOLDRIN.exe")\" 2>anchor-error.txt" \
    'echo.' 'echo status %errorlevel%' 'set /p line=next: ' 'echo line [%line%]' >"$figures/session.cmd"
pane_open "$figures" "'$wine' cmd /c session.cmd; exec sleep 600"

# REGULAR mode, then the main menu's module option: a hand-over to VOLDRINM.
wait_for 30 pane_shows 'Just Press Return for REGULAR Program' || fail "the session did not start: $(pane_text)"
pane send-keys Enter
wait_for 30 pane_shows 'Type Number of Option Desired' || fail "no main menu: $(pane_text)"
pane_type 2
pane send-keys Enter
wait_for 30 pane_shows 'TYPE OPTION # DESIRED' || fail "the session did not reach the module: $(pane_text)"

# The module, by its id.
module=
for process in /proc/[0-9]*; do
    [ "$(readlink "$process/cwd" 2>/dev/null)" = "$figures" ] &&
        tr '\0' ' ' <"$process/cmdline" 2>/dev/null | grep -q 'VOLDRINM\.exe' &&
        module=${process#/proc/}
done
[ -n "$module" ] || fail "no VOLDRINM.exe process"
kill -KILL "$module"

wait_for 30 pane_shows 'status ' || fail "the anchor did not end: $(pane_text)"
pane_shows 'status 1' || fail "the anchor did not end with status 1: $(pane_text | grep status)"
grep -qxE 'VOLDRIN: VOLDRINM ended abnormally \(exit code [0-9A-Fx]+\)' "$figures/anchor-error.txt" ||
    fail "the anchor's standard error: $(cat "$figures/anchor-error.txt")"
say "the module killed: the anchor ends with status 1, naming the module on standard error"

# The console's modes as found: typing is echoed, and the line is read whole.
pane_type ok
wait_for 10 pane_shows 'next: ok' || fail "typing is not echoed after the anchor's end: $(pane_text | tail -n 3)"
pane send-keys Enter
wait_for 10 pane_shows 'line [ok]' || fail "the line is not read whole after the anchor's end: $(pane_text | tail -n 3)"
say "the console's modes are put back: the next line is echoed and read whole"
