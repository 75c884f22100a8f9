#!/usr/bin/env bash
# Printing of the Windows build under Wine, through a real print spooler:
#   tools/test_windows_printing.sh [posix-build-dir] [windows-build-dir]
# (defaults build/ and build-windows/; both built already).
#
# A DEMONSTRATION session of the Windows VOLDRIN.exe prints the illustration
# and the two questionnaire pages on the Windows default printer, which Wine
# takes from CUPS: tools/cups.sh start (run here, as root) makes a cups-pdf
# queue the default. Each printout must arrive as a PDF of one page whose
# text (pdftotext) holds, line for line, the lines the POSIX build hands to
# lp in the same session (runs of blanks count as one: the PDF keeps the
# positions of the characters, not the blanks). Then, with no printer at all
# (no scheduler to ask), the same session must end with "Device timeout".
#
# Wine runs in $WINEPREFIX (default: wine-prefix in the Windows build
# directory, made on first use). KEEP_PDFS=1 leaves the PDFs where the queue
# put them (tools/cups.sh pdf-dir); otherwise they are removed once checked.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/windows_test_common.sh"
posix_build=$(cd "${1:-$root/build}" && pwd)
windows_build=$(cd "${2:-$root/build-windows}" && pwd)
cups_sh=${CUPS_SH:-$root/tools/cups.sh}
export WINEPREFIX=${WINEPREFIX:-$windows_build/wine-prefix}

for program in pdfinfo pdftotext lpstat; do
    command -v "$program" >/dev/null || fail "missing $program (poppler-utils, cups-client)"
done
[ -x "$posix_build/VOLDRIN" ] || fail "no POSIX build in $posix_build"
[ -f "$windows_build/VOLDRIN.exe" ] || fail "no Windows build in $windows_build"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# DEMONSTRATION mode, the main menu's module option; in the module Return
# twice (the module print menu, print the illustration), then option 4, the
# questionnaire (2), its two pages, back (0), leave without saving (3), exit (5).
printf '%s\n' 1 '' '' '' 2 '' '' '' 4 2 '' '' 0 3 5 >"$work/answers"

# Whitespace runs as one blank, no blank at either end, no empty lines.
normalized() { tr -d '\r\f' | sed 's/[[:space:]]\{1,\}/ /g; s/^ //; s/ $//' | grep -v '^$' || true; }

# The POSIX build's jobs, through an lp that keeps each one.
mkdir -p "$work/bin" "$work/jobs" "$work/posix" "$work/windows" "$work/no-printer"
cat >"$work/bin/lp" <<'EOF'
#!/bin/sh
cat >"$LP_JOBS/job$(ls "$LP_JOBS" | wc -l)"
EOF
chmod +x "$work/bin/lp"
(cd "$work/posix" && LP_JOBS=$work/jobs PATH=$work/bin:$PATH "$posix_build/VOLDRIN" \
    <"$work/answers" >output) || fail "the POSIX session failed"
jobs=$(ls "$work/jobs" | wc -l)
[ "$jobs" -eq 3 ] || fail "the POSIX session printed $jobs jobs, not 3"

ensure_prefix
"$cups_sh" start 2>"$work/cups.log" || { cat "$work/cups.log" >&2; fail "no CUPS queue"; }
pdf_dir=$("$cups_sh" pdf-dir)
mkdir -p "$pdf_dir"
touch "$work/stamp"

# The printouts' PDFs (their document name is KOVAR), oldest job first.
new_pdfs() {
    find "$pdf_dir" -maxdepth 1 -name 'KOVAR*.pdf' -newer "$work/stamp" -printf '%f\n' |
        sed -n 's/.*job_\([0-9]*\)\.pdf$/\1 &/p' | sort -n | cut -d' ' -f2
}
# True once the three PDFs are there and whole (pdfinfo reads each).
printed() {
    local names
    names=$(new_pdfs)
    [ "$(echo "$names" | grep -c .)" -ge 3 ] || return 1
    for name in $names; do pdfinfo "$pdf_dir/$name" >/dev/null 2>&1 || return 1; done
}

status=0
(cd "$work/windows" && "$wine" "$windows_build/VOLDRIN.exe" <"$work/answers" >output) || status=$?
[ "$status" -eq 0 ] || fail "the Windows session ended with status $status: $(tail -n 3 "$work/windows/output")"
wait_for 60 printed || fail "3 PDFs not there within 60 s in $pdf_dir: $(new_pdfs | tr '\n' ' ')"

job=0
for name in $(new_pdfs); do
    pages=$(pdfinfo "$pdf_dir/$name" | sed -n 's/^Pages:[[:space:]]*//p')
    [ "$pages" = 1 ] || fail "$name has $pages pages, not 1"
    normalized <"$work/jobs/job$job" >"$work/expected$job"
    pdftotext -raw "$pdf_dir/$name" - | normalized >"$work/printed$job"
    if ! diff -u "$work/expected$job" "$work/printed$job" >"$work/diff$job"; then
        head -n 20 "$work/diff$job" >&2
        fail "$name does not hold the lines of printout $((job + 1))"
    fi
    say "printout $((job + 1)): $name, 1 page, $(wc -l <"$work/expected$job") lines of text as on POSIX"
    [ -n "${KEEP_PDFS:-}" ] || rm -f "$pdf_dir/$name"
    job=$((job + 1))
done
[ "$job" -eq 3 ] || fail "$job PDFs, not 3"

# No printer at all: a scheduler that is not there.
status=0
(cd "$work/no-printer" && CUPS_SERVER=$work/no-scheduler "$wine" "$windows_build/VOLDRIN.exe" \
    <"$work/answers" >output) || status=$?
grep -q '^Device timeout in module VOLDRINM at address 3C00:0010' "$work/no-printer/output" ||
    fail "no printer: no Device timeout report: $(tail -n 3 "$work/no-printer/output")"
[ "$status" -eq 1 ] || fail "no printer: exit status $status, not 1"
say "no printer: Device timeout, exit status 1"
