#!/usr/bin/env bash
# Printing of the Windows build under Wine, through a real print spooler:
#   tools/test_windows_printing.sh [posix-build-dir] [windows-build-dir]
# (defaults build/ and build-windows/; both built already).
#
# Sessions of the Windows VOLDRIN.exe print on the Windows default printer,
# which Wine takes from CUPS: a print scheduler of this run's own
# (tools/cups.sh start DIR, in the run's temporary directory, which CUPS_SERVER
# names) has the cups-pdf queue PDF as the destination (LPDEST), and
# PDF-Letter and PDF-A4, with a real printer's margins, which three sessions
# have as their printer (LPDEST), where the type must also be that of the
# POSIX build's PDF for the queue, within 0.3 point. A DEMONSTRATION session prints the illustration
# and the two questionnaire pages, a second session the longest page there
# is (70 lines: the LASER PRINTER set-up, the CURRENT VS. PROPOSED
# illustration with a short column). Each printout must arrive as a PDF of
# one page whose text (pdftotext) holds, line for line, the lines the POSIX
# build hands to lp in the same session (runs of blanks count as one: the
# PDF keeps the positions of the characters, not the blanks; a soft hyphen
# read back for '-' prints the same and is said and passed). Where no
# private scheduler can run (not as root) these sessions are skipped, unless
# VOLDRIN_REQUIRE_CUPS=1. Then, with no printer at all (no scheduler to ask),
# the first session must end with "Device timeout". Last, the printouts kept
# as PDF files in a folder (VOLDRIN_PRINT_TO): every printout once, one page,
# sound (qpdf), its lines as on POSIX; and a folder that is missing gives
# "Device fault".
#
# Wine runs in $WINEPREFIX (default: wine-prefix in the Windows build
# directory, made on first use). KEEP_PDFS=DIR copies the PDFs there before
# the run's directory is removed.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/windows_test_common.sh"
posix_build=$(cd "${1:-$root/build}" && pwd)
windows_build=$(cd "${2:-$root/build-windows}" && pwd)
cups_sh=${CUPS_SH:-$root/tools/cups.sh}
export WINEPREFIX=${WINEPREFIX:-$windows_build/wine-prefix}

for program in pdfinfo pdftotext lpstat qpdf; do
    command -v "$program" >/dev/null || fail "missing $program (poppler-utils, cups-client)"
done
[ -x "$posix_build/VOLDRIN" ] || fail "no POSIX build in $posix_build"
[ -f "$windows_build/VOLDRIN.exe" ] || fail "no Windows build in $windows_build"

work=$(mktemp -d)
cups_dir=$work/cups
# The filters of the scheduler run as the user lp: the run's directory is open
# to them.
chmod 0755 "$work"
finish() {
    bash "$cups_sh" stop "$cups_dir" 2>/dev/null || true
    if [ -n "${KEEP_PDFS:-}" ] && [ -d "$cups_dir/pdf" ]; then mkdir -p "$KEEP_PDFS" && cp -r "$cups_dir/pdf/." "$KEEP_PDFS"; fi
    rm -rf "$work"
}
trap finish EXIT

# Whitespace runs as one blank, no blank at either end, no empty lines.
normalized() { tr -d '\r\f' | sed 's/[[:space:]]\{1,\}/ /g; s/^ //; s/ $//' | grep -v '^$' || true; }

# Compares the lines the planner sent with those read back from its PDF; a
# soft hyphen (U+00AD) read back where a hyphen was sent prints the same: said
# and passed. A difference in substance fails with both texts.
same_text() {  # what expected printed
    diff -u "$2" "$3" >"$2.diff" && return 0
    if sed 's/\xC2\xAD/-/g' "$3" | diff -q "$2" - >/dev/null; then
        say "$1: the PDF's text reads soft hyphens (U+00AD) where the planner printed '-'; they print the same"
        return 0
    fi
    head -n 40 "$2.diff" >&2
    { echo "--- sent:"; cat "$2"; echo "--- read back from the PDF:"; cat "$3"; } >&2
    return 1
}

# The type size of a PDF's text, in points: the median over its words of six
# characters or more of the word's width over 0.6 of its characters (the
# advance of Courier and Courier New).
type_size() {  # pdf
    pdftotext -bbox "$1" - 2>/dev/null |
        sed -n 's/.*xMin="\([0-9.]*\)" yMin="[0-9.]*" xMax="\([0-9.]*\)" yMax="[0-9.]*">\([^<&]\{6,\}\)<\/word>.*/\1 \2 \3/p' |
        awk '{ print ($2 - $1) / (0.6 * length($3)) }' | sort -n |
        awk '{ v[NR] = $1 } END { if (NR) printf "%.2f\n", v[int((NR + 1) / 2)]; else print 0 }'
}

# The POSIX build's jobs go through an lp that keeps each one.
mkdir -p "$work/bin"
printf '#!/bin/sh\ncat >"$LP_JOBS/job$(ls "$LP_JOBS" | wc -l)"\n' >"$work/bin/lp"
chmod +x "$work/bin/lp"

ensure_prefix
status=0
environment=$(VOLDRIN_CUPS_OWNER=$$ bash "$cups_sh" start "$cups_dir" 2>"$work/cups.log") || status=$?
cups=yes
if [ "$status" -eq 77 ] && [ "${VOLDRIN_REQUIRE_CUPS:-}" != 1 ]; then
    say "skipped the sessions through CUPS: $(cat "$work/cups.log")"
    cups=
elif [ "$status" -ne 0 ]; then
    cat "$work/cups.log" >&2
    fail "no private print scheduler"
fi

# The PDFs of a session's printouts (their document name is KOVAR), oldest
# job first.
new_pdfs() {  # session
    find "$pdf_dir" -maxdepth 1 -name 'KOVAR*.pdf' -newer "$work/$1/stamp" -printf '%f\n' |
        sed -n 's/.*job_\([0-9]*\)\.pdf$/\1 &/p' | sort -n | cut -d' ' -f2
}

# True once the session's PDFs are there and whole (pdfinfo reads each).
printed() {  # session count
    local names name
    names=$(new_pdfs "$1")
    [ "$(echo "$names" | grep -c .)" -ge "$2" ] || return 1
    for name in $names; do pdfinfo "$pdf_dir/$name" >/dev/null 2>&1 || return 1; done
}

# Runs the session of the answers on both builds and compares each PDF with
# the POSIX build's job.
# With TYPE_SIZE set, each PDF's type must also be within 0.3 point of the
# type of the PDF the POSIX build lays the same printout out as for the same
# queue (its paper and margins).
check_session() {  # session answers...
    local session=$1 dir=$work/$1 jobs job=0 name pages status=0 posix_type windows_type
    shift
    mkdir -p "$dir/jobs" "$dir/pdf-jobs" "$dir/posix" "$dir/posix-pdf" "$dir/windows"
    printf '%s\n' "$@" >"$dir/answers"
    (cd "$dir/posix" && LP_JOBS=$dir/jobs PATH=$work/bin:$PATH VOLDRIN_PRINT_FORMAT=text "$posix_build/VOLDRIN" \
        <"$dir/answers" >output) || fail "$session: the POSIX session failed"
    if [ -n "${TYPE_SIZE:-}" ]; then
        (cd "$dir/posix-pdf" && LP_JOBS=$dir/pdf-jobs PATH=$work/bin:$PATH VOLDRIN_PRINT_FORMAT=pdf \
            "$posix_build/VOLDRIN" <"$dir/answers" >output) || fail "$session: the POSIX PDF session failed"
    fi
    jobs=$(ls "$dir/jobs" | wc -l)
    touch "$dir/stamp"
    (cd "$dir/windows" && "$wine" "$windows_build/VOLDRIN.exe" <"$dir/answers" >output) ||
        status=$?
    [ "$status" -eq 0 ] ||
        fail "$session: the Windows session ended with status $status: $(tail -n 3 "$dir/windows/output")"
    wait_for 60 printed "$session" "$jobs" ||
        fail "$session: not $jobs PDFs within 60 s in $pdf_dir: $(new_pdfs "$session" | tr '\n' ' ')"
    for name in $(new_pdfs "$session"); do
        pages=$(pdfinfo "$pdf_dir/$name" | sed -n 's/^Pages:[[:space:]]*//p')
        [ "$pages" = 1 ] || fail "$session: $name has $pages pages, not 1"
        normalized <"$dir/jobs/job$job" >"$dir/expected"
        pdftotext -raw "$pdf_dir/$name" - | normalized >"$dir/printed"
        same_text "$session, printout $((job + 1))" "$dir/expected" "$dir/printed" ||
            fail "$session: $name does not hold the lines of printout $((job + 1))"
        say "$session, printout $((job + 1)) of $(grep -c $'\r$' "$dir/jobs/job$job") lines: $name, 1 page, its text as on POSIX"
        if [ -n "${TYPE_SIZE:-}" ]; then
            posix_type=$(type_size "$dir/pdf-jobs/job$job")
            windows_type=$(type_size "$pdf_dir/$name")
            awk -v a="$posix_type" -v b="$windows_type" 'BEGIN { d = a - b; exit !(d <= 0.3 && d >= -0.3 && a > 0) }' ||
                fail "$session: $name has type of $windows_type pt, the POSIX build's PDF $posix_type pt"
            say "$session, printout $((job + 1)): type of $windows_type pt, on POSIX $posix_type pt"
        fi
        job=$((job + 1))
    done
    [ "$job" -eq "$jobs" ] || fail "$session: $job PDFs, not $jobs"
}

# DEMONSTRATION mode, the main menu's module option; in the module Return
# twice (the module print menu, print the illustration), then option 4, the
# questionnaire (2), its two pages, back (0), leave without saving (3), exit (5).
demonstration=(1 '' '' '' 2 '' '' '' 4 2 '' '' 0 3 5)
# REGULAR mode with no figures; the printer set-up (main utilities option 3)
# changed to LASER PRINTER; in the module the UTILITIES/EDIT MENU's change to
# CURRENT VS. PROPOSED mode (2, 4, 2); print; leave (3), exit (5).
longest=('' 3 3 1 '' '' 2 2 4 2 '' '' 3 5)
if [ -n "$cups" ]; then
    # Only this run's scheduler, for Wine and lp alike.
    eval "$environment"
    pdf_dir=$(bash "$cups_sh" pdf-dir "$cups_dir" PDF)
    check_session demonstration "${demonstration[@]}"
    check_session longest "${longest[@]}"

    # The same on Letter paper with a quarter inch left and right and half an
    # inch top and bottom.
    pdf_dir=$(bash "$cups_sh" pdf-dir "$cups_dir" PDF-Letter)
    LPDEST=PDF-Letter TYPE_SIZE=yes check_session letter "${demonstration[@]}"
    LPDEST=PDF-Letter TYPE_SIZE=yes check_session letter-longest "${longest[@]}"
    # And on A4 with the same margins.
    pdf_dir=$(bash "$cups_sh" pdf-dir "$cups_dir" PDF-A4)
    LPDEST=PDF-A4 TYPE_SIZE=yes check_session a4-longest "${longest[@]}"
fi

# Kept as PDF files in a folder instead: every printout once. The
# demonstration as above, with the data sheet (4, 1) before the
# questionnaire; then from the main menu customer service (4), its two
# pages, the order form (1), the pages again, and exit (5).
mkdir -p "$work/files/jobs" "$work/files/posix" "$work/files/windows/Printouts"
printf '%s\n' 1 '' '' '' 2 '' '' '' 4 1 '' 2 '' '' 0 3 4 '' '' 1 '' '' '' '' 5 >"$work/files/answers"
(cd "$work/files/posix" && LP_JOBS=$work/files/jobs PATH=$work/bin:$PATH VOLDRIN_PRINT_FORMAT=text \
    "$posix_build/VOLDRIN" <"$work/files/answers" >output) || fail "files: the POSIX session failed"
folder=$("$wine" winepath -w "$work/files/windows/Printouts" 2>/dev/null | tr -d '\r')
status=0
(cd "$work/files/windows" && VOLDRIN_PRINT_TO=$folder "$wine" "$windows_build/VOLDRIN.exe" \
    <"$work/files/answers" >output) || status=$?
[ "$status" -eq 0 ] || fail "files: the Windows session ended with status $status: $(tail -n 3 "$work/files/windows/output")"
job=0
for name in illustration-current-vs-proposed data-sheet questionnaire-with-figures-page-1 \
    questionnaire-with-figures-page-2 order-form; do
    file=$(find "$work/files/windows/Printouts" -name "20*-$name.pdf" | head -n 1)
    [ -n "$file" ] || fail "files: no <time>-$name.pdf in the folder: $(ls "$work/files/windows/Printouts")"
    qpdf --check "$file" >/dev/null || fail "files: qpdf finds $file unsound"
    pages=$(pdfinfo "$file" | sed -n 's/^Pages:[[:space:]]*//p')
    [ "$pages" = 1 ] || fail "files: $file has $pages pages, not 1"
    normalized <"$work/files/jobs/job$job" >"$work/files/expected"
    pdftotext -layout "$file" - | normalized >"$work/files/printed"
    same_text "files: $name" "$work/files/expected" "$work/files/printed" ||
        fail "files: $file does not hold the lines of printout $((job + 1))"
    say "files: $(basename "$file"), 1 page, its text as on POSIX"
    job=$((job + 1))
done
[ "$(ls -A "$work/files/windows/Printouts" | wc -l)" -eq 5 ] ||
    fail "files: not 5 files: $(ls -A "$work/files/windows/Printouts")"
mkdir -p "$work/no-folder"
status=0
(cd "$work/no-folder" && VOLDRIN_PRINT_TO='C:\no\such\folder' "$wine" "$windows_build/VOLDRIN.exe" \
    <"$work/files/answers" >output) || status=$?
grep -q '^Device fault in module VOLDRINM at address 3C00:0030' "$work/no-folder/output" ||
    fail "missing folder: no Device fault report: $(tail -n 3 "$work/no-folder/output")"
[ "$status" -eq 1 ] || fail "missing folder: exit status $status, not 1"
say "missing folder: Device fault, exit status 1"

# No printer at all: a scheduler that is not there.
mkdir -p "$work/no-printer"
printf '%s\n' "${demonstration[@]}" >"$work/no-printer/answers"
status=0
(cd "$work/no-printer" && CUPS_SERVER=$work/no-scheduler "$wine" "$windows_build/VOLDRIN.exe" \
    <answers >output) || status=$?
grep -q '^Device timeout in module VOLDRINM at address 3C00:0010' "$work/no-printer/output" ||
    fail "no printer: no Device timeout report: $(tail -n 3 "$work/no-printer/output")"
[ "$status" -eq 1 ] || fail "no printer: exit status $status, not 1"
say "no printer: Device timeout, exit status 1"
