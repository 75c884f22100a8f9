#!/usr/bin/env bash
# The Windows delivery: builds the installer and the zip (cpack) in a Release
# build for Windows, and checks the installer under Wine:
#   tools/test_windows_package.sh [windows-build-dir]   (default build-windows)
# The installer runs as the user who starts it and has a copy of itself,
# started elevated ("runas") with /MACHINE, do the part for all users (the
# program folder, the uninstall entry); the uninstaller likewise. Under Wine
# every user is an administrator and the elevated copy runs as the same user,
# so that a standard user's shortcuts and Documents\VOLDRIN stay out of the
# administrator's profile cannot be shown here; what is checked is that the
# elevated copy is started (Wine's trace of ShellExecuteEx), that /MACHINE
# does the part for all users alone, that the user's part lands in the
# invoking user's profile, and that an install whose part for all users
# fails makes nothing for the user and ends with status 2.
# In a fresh Wine prefix the silent install (/S) must put both programs, the
# launcher and the uninstaller into C:\Program Files\KOVAR, make
# Documents\VOLDRIN and Documents\VOLDRIN\Printouts, and add two shortcuts to
# the user's Start menu that run VOLDRIN.exe itself there, the second with
# --print-to that Printouts folder. The first shortcut's session, run as
# Windows runs a shortcut, in a console in tmux: Ctrl-C in the module gives
# the break report and the planner waits for a key with its console still
# there, and the key ends it with status 3. The zip's launcher must run a
# session in Documents\VOLDRIN, which it makes when it is missing, and that
# session saves its figures there. A reinstall while a session runs fails
# (a running program cannot be written) and leaves the session and the
# figures as they were; once the session has ended it goes through. The
# silent uninstall must remove the programs and the shortcuts and leave the
# figures as they were. Then, on a display of its own (Xvfb), the installer
# and the uninstaller as a user goes through their pages: the licence page
# showing the copyright file, the folder page, the install, and the
# uninstaller's confirmation. Prints the sizes of the installer and the zip.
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
# Windows starts the installer and the uninstaller as the user who runs them,
# without asking; only the elevated copy asks.
runs_as_invoker() { wrestool -x --raw --type=24 "$1" | grep -aqF 'level="asInvoker"'; }
runs_as_invoker "$installer" || fail "the installer's manifest does not run it as the user who starts it"

# A fresh prefix whose Documents folder lies in the work directory.
work=$(mktemp -d)
pane_socket=$work/tmux
xvfb=
trap 'pane_close; WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true; [ -z "$xvfb" ] || kill "$xvfb"; rm -rf "$work"' EXIT
export HOME=$work/home WINEPREFIX=$work/prefix
mkdir -p "$HOME"
ensure_prefix
drive=$WINEPREFIX/drive_c
folder="$drive/Program Files/KOVAR"
user=$(id -un)
menu="$drive/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/KOVAR"
shortcut="$menu/KOVAR Capital Needs Planner.lnk"
pdf_shortcut="$menu/KOVAR Capital Needs Planner (printouts as PDF files).lnk"
figures="$drive/users/$user/Documents/VOLDRIN"

uninstall_entry() { sed -n '/Uninstall\\\\KOVAR\]/,/^$/p' "$WINEPREFIX/system.reg"; }
# Whether Wine's trace of ShellExecuteEx shows this program started again
# elevated with these parameters.
started_elevated() {  # trace parameters
    grep -F 'verb=L"runas"' "$1" | grep -qF "parm=L\"${2//\\/\\\\}\""
}
no_user_part() { [ ! -e "$figures" ] && [ ! -e "$menu" ]; }

# A part for all users that cannot write a file (a folder where VOLDRIN.exe
# goes) fails the install with status 2, and nothing is made for the user.
mkdir -p "$drive/KOVAR-blocked/VOLDRIN.exe"
status=0
"$wine" "$installer" /S '/D=C:\KOVAR-blocked' || status=$?
[ "$status" -eq 2 ] || fail "an install whose part for all users failed ended with status $status"
no_user_part || fail "an install whose part for all users failed made the user's folder or shortcuts"
rm -rf "$drive/KOVAR-blocked"

# /MACHINE, the elevated copy's part, alone: the programs and the uninstall
# entry, nothing in the profile.
"$wine" "$installer" /MACHINE /S || fail "the part for all users failed"
[ -f "$folder/VOLDRIN.exe" ] && [ -f "$folder/Uninstall.exe" ] || fail "/MACHINE installed no programs"
wineserver -w
uninstall_entry | grep -q InstallLocation || fail "/MACHINE made no uninstall entry"
no_user_part || fail "/MACHINE made the user's folder or shortcuts"
say "the part for all users: alone with /MACHINE, nothing in the profile; when it fails, status 2 and nothing for the user"

WINEDEBUG=trace+exec "$wine" "$installer" /S 2>"$work/install.trace" || fail "the silent install failed"
started_elevated "$work/install.trace" '/MACHINE /S /D=C:\Program Files\KOVAR' ||
    fail "the silent install did not start its elevated copy: $(grep -F runas "$work/install.trace")"
for file in VOLDRIN.exe VOLDRINM.exe KOVAR.cmd Uninstall.exe; do
    [ -f "$folder/$file" ] || fail "the install left no $file in C:\\Program Files\\KOVAR"
done
runs_as_invoker "$folder/Uninstall.exe" || fail "the uninstaller's manifest does not run it as the user who starts it"
[ -d "$figures/Printouts" ] || fail "the install made no Documents\\VOLDRIN\\Printouts"
documents="C:\\users\\$user\\Documents\\VOLDRIN"
# Each shortcut: its file, then what it runs, in which folder, with which arguments.
for expected in "$shortcut|" "$pdf_shortcut|--print-to \"$documents\\Printouts\""; do
    link=${expected%%|*}
    [ -f "$link" ] || fail "no Start-menu shortcut $(basename "$link")"
    for field in "target|C:\\Program Files\\KOVAR\\VOLDRIN.exe" "directory|$documents" \
        "arguments|${expected#*|}"; do
        actual=$(shortcut_field "$link" "${field%%|*}")
        [ "$actual" = "${field#*|}" ] ||
            fail "$(basename "$link"): ${field%%|*} is [$actual], not [${field#*|}]"
    done
done
# The uninstall entry shows the planner's icon and its size.
wineserver -w
entry=$(uninstall_entry)
grep -qF '"DisplayIcon"="C:\\Program Files\\KOVAR\\VOLDRIN.exe,0"' <<<"$entry" ||
    fail "the uninstall entry has no DisplayIcon: $entry"
grep -qE '"EstimatedSize"=dword:0000[0-9a-f]{4}' <<<"$entry" && ! grep -q '"EstimatedSize"=dword:00000000' <<<"$entry" ||
    fail "the uninstall entry has no EstimatedSize: $entry"
say "silent install: the elevated copy started with /MACHINE; VOLDRIN.exe, VOLDRINM.exe, KOVAR.cmd, Uninstall.exe, Documents\\VOLDRIN\\Printouts and the two Start-menu shortcuts that run VOLDRIN.exe there"

# The shortcut's session as Windows runs a shortcut: its target with its
# arguments (none), in its folder, in a console of its own. REGULAR mode,
# the module, then Ctrl-C at the module's prompt.
pane_open "$figures" "sh -c 'trap : INT; \"\$0\" \"\$1\"; echo \"status \$?\"; exec sleep 600' \
    '$wine' '$(shortcut_field "$shortcut" target)'"
wait_for 30 pane_shows 'Just Press Return for REGULAR Program' ||
    fail "the shortcut's session did not start: $(pane_text)"
pane send-keys Enter
wait_for 30 pane_shows 'Type Number of Option Desired' || fail "no main menu: $(pane_text)"
pane_type 2
pane send-keys Enter
wait_for 30 pane_shows 'TYPE OPTION # DESIRED' || fail "the shortcut's session did not reach the module: $(pane_text)"
pane send-keys C-c
wait_for 30 pane_shows 'Hit any key to return to system' || fail "no break report: $(pane_text)"
pane_shows '*Break*' || fail "no *Break* in the report: $(pane_text)"
! pane_shows 'status' || fail "the session ended at Ctrl-C: $(pane_text)"
# A key ends it: keys pressed before the report has waited a moment are
# thrown away, so the key is pressed again while the planner is still there.
key_ends_it() {
    pane_type q
    wait_for 3 pane_shows 'status '
}
wait_for 30 key_ends_it || fail "the planner did not end at a key: $(pane_text)"
pane_shows 'status 3' || fail "the shortcut's session did not end with status 3: $(pane_text | grep status)"
pane_close
say "the shortcut's session: Ctrl-C gives *Break*, the planner waits for a key in its console and ends with status 3"

# The zip's launcher, in a folder that has no Documents\VOLDRIN yet: a
# REGULAR session that saves (the module's option 5) and exits (the main
# menu's option 5).
rm -rf "$figures"
printf '%s\n' '' 2 5 5 >"$work/answers"
"$wine" cmd /c 'C:\Program Files\KOVAR\KOVAR.cmd' <"$work/answers" >"$work/session" 2>&1 ||
    fail "the launcher's session failed: $(tail -n 3 "$work/session")"
[ -d "$figures" ] || fail "the launcher made no Documents\\VOLDRIN"
for file in OPNS.CTR LIFA.DAT LIFB.DAT LIFC.DAT LIFD.DAT LIFE.DAT; do
    [ -f "$figures/$file" ] || fail "no $file in Documents\\VOLDRIN after the session"
done
# The figures' files (not the Printouts folder), each with its checksum.
figure_sums() { (cd "$figures" && find . -maxdepth 1 -type f -print0 | sort -z | xargs -0 sha256sum); }
before=$(figure_sums)

# A reinstall while a session runs (at the main menu): VOLDRIN.exe cannot be
# written, so it ends with status 2 and the session goes on to its end; the
# figures stay, and once the session has ended the reinstall goes through.
pane_open "$figures" "sh -c '\"\$0\" \"\$1\"; echo \"status \$?\"; exec sleep 600' \
    '$wine' 'C:\\Program Files\\KOVAR\\VOLDRIN.exe'"
wait_for 30 pane_shows 'Just Press Return for REGULAR Program' || fail "the session did not start: $(pane_text)"
pane send-keys Enter
wait_for 30 pane_shows 'Type Number of Option Desired' || fail "no main menu: $(pane_text)"
status=0
"$wine" "$installer" /S || status=$?
[ "$status" -eq 2 ] || fail "a reinstall over a running session ended with status $status"
pane_type 5
pane send-keys Enter
wait_for 30 pane_shows 'status ' || fail "the session did not end after the reinstall: $(pane_text)"
pane_shows 'status 0' || fail "the session ended with $(pane_text | grep status) after the reinstall"
pane_close
# The session itself writes its journal; the figures stay.
[ "$(figure_sums | grep -v JNL)" = "$(grep -v JNL <<<"$before")" ] ||
    fail "the reinstall over the session changed the figures: $(diff <(echo "$before") <(figure_sums))"
before=$(figure_sums)
"$wine" "$installer" /S || fail "the reinstall after the session failed"
[ "$(figure_sums)" = "$before" ] || fail "the reinstall changed the figures"
say "reinstall over a running session: status 2, the session goes on; after it, the reinstall goes through; the figures kept"

WINEDEBUG=trace+exec "$wine" "$folder/Uninstall.exe" /S 2>"$work/uninstall.trace" || fail "the silent uninstall failed"
# The uninstaller goes on from a copy of itself, after the command returns.
uninstalled() { [ ! -e "$folder" ] && [ ! -e "$menu" ]; }
wait_for 30 uninstalled || fail "the uninstall left: $(ls "$folder" 2>/dev/null | tr '\n' ' ')"
started_elevated "$work/uninstall.trace" '/MACHINE /S _?=C:\Program Files\KOVAR' ||
    fail "the silent uninstall did not start its elevated copy: $(grep -F runas "$work/uninstall.trace")"
[ "$(figure_sums)" = "$before" ] || fail "the uninstall changed the figures"
wineserver -w
[ -z "$(uninstall_entry)" ] || fail "the uninstall left its entry"
say "silent uninstall: the elevated copy started with /MACHINE; programs, entry and shortcuts gone, the figures in Documents\\VOLDRIN kept"

# The installer and the uninstaller as a user goes through their pages, on a
# display of the test's own: a small Windows program reads the texts of the
# window's controls and clicks its buttons.
command -v Xvfb >/dev/null || fail "Xvfb is not installed"
cat >"$work/dialog.c" <<'SOURCE'
/* The controls of a window another program shows, found by its title:
 *   dialog TITLE         prints the text of each visible control, one a line
 *   dialog TITLE BUTTON  clicks the visible button whose text is BUTTON
 * TITLE is the start of the window's title. Exits 1 when there is no such
 * window or button. */
#include <stdio.h>
#include <wchar.h>
#include <windows.h>

static const wchar_t *title, *button;
static HWND window, found;

static BOOL CALLBACK top(HWND candidate, LPARAM unused) {
    (void)unused;
    wchar_t text[512];
    if (!IsWindowVisible(candidate) || !GetWindowTextW(candidate, text, 512) ||
        wcsncmp(text, title, wcslen(title)) != 0)
        return TRUE;
    window = candidate;
    return FALSE;
}

static BOOL CALLBACK each(HWND control, LPARAM unused) {
    (void)unused;
    wchar_t text[4096];
    DWORD_PTR length = 0;
    if (!IsWindowVisible(control) ||
        !SendMessageTimeoutW(control, WM_GETTEXT, 4096, (LPARAM)text, SMTO_ABORTIFHUNG, 5000, &length))
        return TRUE;
    text[length < 4096 ? length : 4095] = 0;
    if (button) {
        if (wcscmp(text, button) == 0 && IsWindowEnabled(control)) {
            found = control;
            return FALSE;
        }
        return TRUE;
    }
    char utf8[4 * 4096];
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, NULL, NULL);
    if (size > 1) printf("%s\n", utf8);
    return TRUE;
}

int wmain(int argc, wchar_t **argv) {
    if (argc < 2) return 2;
    title = argv[1];
    EnumWindows(top, 0);
    if (!window) return 1;
    button = argc > 2 ? argv[2] : NULL;
    EnumChildWindows(window, each, 0);
    if (!button) return 0;
    if (!found) return 1;
    PostMessageW(found, BM_CLICK, 0, 0);
    return 0;
}
SOURCE
x86_64-w64-mingw32-gcc -municode -O2 -Wall -Wextra -Werror -o "$work/dialog.exe" "$work/dialog.c" ||
    fail "the dialog helper did not build"
Xvfb -displayfd 3 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
wait_for 30 test -s "$work/display" || fail "Xvfb did not start"
# The Wine of the checks above had no display.
wineserver -w
export DISPLAY=:$(cat "$work/display")
dialog() { "$wine" "$work/dialog.exe" "$@"; }
dialog_shows() { dialog "$1" | grep -qF -- "$2"; }  # title text

setup='KOVAR Capital Needs Planner Setup'
WINEDEBUG=trace+exec "$wine" "$installer" 2>"$work/pages.trace" &
installer_pid=$!
wait_for 60 dialog_shows "$setup" 'License Agreement' || fail "the installer shows no licence page"
licence_line=$(sed -n 2p "$build/COPYRIGHT.txt" | tr -d '\r')
dialog_shows "$setup" "$licence_line" || fail "the licence page does not show COPYRIGHT.txt: $(dialog "$setup")"
dialog "$setup" 'I &Agree' || fail "the licence page has no I Agree"
wait_for 30 dialog_shows "$setup" 'Choose Install Location' || fail "no folder page: $(dialog "$setup")"
dialog_shows "$setup" 'C:\Program Files\KOVAR' || fail "the folder page does not offer C:\\Program Files\\KOVAR"
dialog "$setup" '&Install' || fail "the folder page has no Install"
wait_for 60 dialog_shows "$setup" 'Installation Complete' || fail "the install did not complete: $(dialog "$setup")"
dialog "$setup" '&Close' || fail "the last page has no Close"
wait "$installer_pid" || fail "the installer ended with status $?"
started_elevated "$work/pages.trace" '/MACHINE /S /D=C:\Program Files\KOVAR' ||
    fail "the installer did not start its elevated copy: $(grep -F runas "$work/pages.trace")"
[ -f "$folder/VOLDRIN.exe" ] && [ -f "$shortcut" ] && [ -f "$pdf_shortcut" ] && [ -d "$figures/Printouts" ] ||
    fail "the install through the pages left out a program, a shortcut or Documents\\VOLDRIN\\Printouts"
[ "$(figure_sums)" = "$before" ] || fail "the install through the pages changed the figures"

uninstall='KOVAR Capital Needs Planner Uninstall'
WINEDEBUG=trace+exec "$wine" "$folder/Uninstall.exe" 2>"$work/unpages.trace" || fail "the uninstaller did not start"
wait_for 60 dialog "$uninstall" '&Uninstall' || fail "the uninstaller shows no Uninstall button"
wait_for 60 dialog_shows "$uninstall" 'Uninstallation Complete' || fail "the uninstall did not complete: $(dialog "$uninstall")"
dialog "$uninstall" '&Close' || fail "the uninstaller's last page has no Close"
wait_for 30 uninstalled || fail "the uninstall through the pages left: $(ls "$folder" "$menu" 2>/dev/null | tr '\n' ' ')"
started_elevated "$work/unpages.trace" '/MACHINE /S _?=C:\Program Files\KOVAR' ||
    fail "the uninstaller did not start its elevated copy: $(grep -F runas "$work/unpages.trace")"
[ "$(figure_sums)" = "$before" ] || fail "the uninstall through the pages changed the figures"
say "through the pages: the licence page with COPYRIGHT.txt, the folder, the install with its elevated copy, the uninstaller's confirmation; the figures kept"
