#!/usr/bin/env bash
# The Windows delivery: builds the installer and the zip (cpack) in a Release
# build for Windows, and checks the installer under Wine:
#   tools/test_windows_package.sh [windows-build-dir]   (default build-windows)
# In a fresh Wine prefix the silent install (/S) must put both programs, the
# launcher and the uninstaller into C:\Program Files\KOVAR and the shortcut
# into the Start menu; the launcher must run a session in Documents\VOLDRIN,
# which it makes, and that session saves its figures there; the silent
# uninstall must remove the programs and the shortcut and leave the figures
# as they were. Prints the sizes of the installer and the zip.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/windows_test_common.sh"
build=$(cd "${1:-$root/build-windows}" && pwd)

[ -f "$build/VOLDRIN.exe" ] || fail "no Windows build in $build"
(cd "$build" && cpack >cpack.log 2>&1) || { tail -n 20 "$build/cpack.log" >&2; fail "cpack failed"; }
installer=$(ls "$build"/voldrin-*-windows-x64.exe)
zip=$(ls "$build"/voldrin-*-windows-x64.zip)
listing=$(unzip -Z1 "$zip")
for file in VOLDRIN.exe VOLDRINM.exe KOVAR.cmd; do
    echo "$listing" | grep -q "/$file\$" || fail "the zip has no $file"
done
say "installer $(basename "$installer"): $(stat -c %s "$installer") bytes; zip $(basename "$zip"): $(stat -c %s "$zip") bytes"

# A fresh prefix whose Documents folder lies in the work directory.
work=$(mktemp -d)
trap 'WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
export HOME=$work/home WINEPREFIX=$work/prefix
mkdir -p "$HOME"
ensure_prefix
drive=$WINEPREFIX/drive_c
folder="$drive/Program Files/KOVAR"
shortcut="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/KOVAR/KOVAR Capital Needs Planner.lnk"

"$wine" "$installer" /S || fail "the silent install failed"
for file in VOLDRIN.exe VOLDRINM.exe KOVAR.cmd Uninstall.exe; do
    [ -f "$folder/$file" ] || fail "the install left no $file in C:\\Program Files\\KOVAR"
done
[ -f "$shortcut" ] || fail "no Start-menu shortcut"
strings -el "$shortcut" | grep -q 'KOVAR.cmd' || fail "the shortcut does not start the launcher"
say "silent install: VOLDRIN.exe, VOLDRINM.exe, KOVAR.cmd, Uninstall.exe and the Start-menu shortcut in place"

# The launcher, as the shortcut runs it: a REGULAR session that saves (the
# module's option 5) and exits (the main menu's option 5).
printf '%s\n' '' 2 5 5 >"$work/answers"
"$wine" cmd /c 'C:\Program Files\KOVAR\KOVAR.cmd' <"$work/answers" >"$work/session" 2>&1 ||
    fail "the launcher's session failed: $(tail -n 3 "$work/session")"
figures="$drive/users/$(id -un)/Documents/VOLDRIN"
[ -d "$figures" ] || fail "the launcher made no Documents\\VOLDRIN"
for file in OPNS.CTR LIFA.DAT LIFB.DAT LIFC.DAT LIFD.DAT LIFE.DAT; do
    [ -f "$figures/$file" ] || fail "no $file in Documents\\VOLDRIN after the session"
done
before=$(cd "$figures" && sha256sum ./*)

"$wine" "$folder/Uninstall.exe" /S || fail "the silent uninstall failed"
# The uninstaller goes on from a copy of itself, after the command returns.
uninstalled() { [ ! -e "$folder" ] && [ ! -e "$shortcut" ]; }
wait_for 30 uninstalled || fail "the uninstall left: $(ls "$folder" 2>/dev/null | tr '\n' ' ')"
[ "$(cd "$figures" && sha256sum ./*)" = "$before" ] || fail "the uninstall changed the figures"
say "silent uninstall: programs and shortcut gone, the figures in Documents\\VOLDRIN kept"
