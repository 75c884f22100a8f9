#!/usr/bin/env bash
# The Windows session's anchor under Wine, at a console in tmux:
#   tools/test_windows_anchor.sh [windows-build-dir [posix-build-dir]]
#   (defaults build-windows and build)
# A console's command script starts VOLDRIN.exe, which hands over to the
# module and waits for it as the session's anchor; the module is killed. The
# anchor must end with status 1 and one line on standard error naming the
# module, and leave the console's modes as it found them: the script's next
# answer line is echoed as it is typed and read whole. Then the anchor of a
# second session is killed while the module runs: the module must end at
# once with it (nothing of the session runs on, and the lock goes with it),
# and a Linux session, refused while the Windows one ran, runs. Wine runs in
# $WINEPREFIX (default: wine-prefix in the Windows build directory, made on
# first use).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/windows_test_common.sh"
build=$(cd "${1:-$root/build-windows}" && pwd)
posix=$(cd "${2:-$root/build}" && pwd)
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

# The session's process of the program (VOLDRIN or VOLDRINM), by its id.
process_of() {
    local process
    for process in /proc/[0-9]*; do
        [ "$(readlink "$process/cwd" 2>/dev/null)" = "$figures" ] &&
            tr '\0' ' ' <"$process/cmdline" 2>/dev/null | grep -q "$1\\.exe" &&
            echo "${process#/proc/}"
    done
    return 0
}
module=$(process_of VOLDRINM)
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

# A second session, its anchor killed while the module runs.
pane_close
rm -f "$figures/OPNS.CTR" "$figures/VOLDRIN.JNL"
pane_open "$figures" "'$wine' '$build/VOLDRIN.exe'; exec sleep 600"
wait_for 30 pane_shows 'Just Press Return for REGULAR Program' || fail "the second session did not start: $(pane_text)"
pane send-keys Enter
wait_for 30 pane_shows 'Type Number of Option Desired' || fail "no main menu: $(pane_text)"
pane_type 2
pane send-keys Enter
wait_for 30 pane_shows 'TYPE OPTION # DESIRED' || fail "the second session did not reach the module: $(pane_text)"
linux_status=0
(cd "$figures" && printf '\n\n' | "$posix/VOLDRIN" >"$work/linux-while") || linux_status=$?
[ "$linux_status" -eq 1 ] || fail "a Linux session ran beside the Windows one (status $linux_status)"
anchor=$(process_of VOLDRIN)
[ -n "$anchor" ] || fail "no VOLDRIN.exe process"
module=$(process_of VOLDRINM)
kill -KILL $anchor
wait_for 10 test -z "$(process_of VOLDRINM)" || fail "the module $module runs on without its anchor"
say "the anchor killed: the module ends with it"
linux_status=0
(cd "$figures" && printf '\n5\n' | "$posix/VOLDRIN" >"$work/linux-after") || linux_status=$?
[ "$linux_status" -eq 0 ] && grep -q 'You may turn off your system' "$work/linux-after" ||
    fail "after the anchor's kill a Linux session did not run (status $linux_status): $(tail -n 3 "$work/linux-after")"
say "a Linux session refused while the Windows one ran runs once it has ended"
