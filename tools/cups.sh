#!/usr/bin/env bash
# A CUPS scheduler with a PDF queue as the default destination, for printing
# tests and for trying the printouts without paper:
#   tools/cups.sh start     (as root) start cupsd unless one answers already,
#                           add the cups-pdf queue PDF unless it exists, make it
#                           the default (lpoptions -d PDF), and print where its
#                           PDF files go
#   tools/cups.sh stop      undo what start did: the queue, the default and
#                           the cupsd it started
#   tools/cups.sh pdf-dir [user] [queue]
#                           print the directory where the PDF queue (or the
#                           named one) writes the jobs of user (default: the
#                           current user)
# start also adds two queues with a real printer's margins, each a cups-pdf
# instance of its own (cups-pdf:/NAME, configured by /etc/cups/cups-pdf-NAME.conf
# with its own output directory): PDF-Letter and PDF-A4, made from CUPS's
# generic PostScript printer description with the printable area of Letter
# and A4 changed to a quarter inch left and right and half an inch top and
# bottom, as office laser printers declare.
# No systemd is needed: start runs cupsd itself, detached, and stop ends that
# process only. What start changed is kept under $VOLDRIN_CUPS_STATE
# (default /run/voldrin-cups), so that stop undoes exactly that.
#
# pdftotext must be able to read the PDFs. For plain text the scheduler's
# filter (texttopdf, cups-filters 1.28) embeds the monospace font (DejaVu Sans
# Mono) as an Identity-H CID font without a ToUnicode map, and the default
# PDF-to-PostScript step for the cups-pdf driver (Ghostscript) keeps it that
# way: the PDF looks right, but pdftotext reads letter salad ("+HOOR" for
# "Hello"). With the queue option pdftops-renderer-default=pdftocairo, which
# the printer-driver-cups-pdf package also sets on the queue it creates, cairo
# writes the font with its character names and the text reads back whole.
set -euo pipefail

queue=PDF
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
margin_queues=(PDF-Letter PDF-A4)
state=${VOLDRIN_CUPS_STATE:-/run/voldrin-cups}

say() { echo "cups.sh: $*" >&2; }

scheduler_answers() { lpstat -r 2>/dev/null | grep -q 'scheduler is running'; }

# Polls until the command succeeds or the seconds have passed.
wait_for() {  # seconds command...
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# True when the process has ended (a zombie whose parent has gone counts).
gone() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    stat=${stat##*) }
    [ "${stat%% *}" = Z ]
}

# Where cups-pdf writes a user's jobs: its Out setting, ${HOME} and ${USER}
# replaced (cups-pdf's default is /var/spool/cups-pdf/${USER}).
pdf_dir() {
    local user=${1:-$(id -un)} conf=/etc/cups/cups-pdf${2:+-$2}.conf out home
    out=$(sed -n 's/^Out[[:space:]]\{1,\}//p' "$conf" 2>/dev/null | tail -n 1)
    out=${out:-"/var/spool/cups-pdf${2:+-$2}/\${USER}"}
    home=$(getent passwd "$user" | cut -d: -f6)
    out=${out//'${HOME}'/$home}
    echo "${out//'${USER}'/$user}"
}

start() {
    if [ "$(id -u)" -ne 0 ]; then
        if scheduler_answers && lpstat -v "$queue" 2>/dev/null | grep -q 'cups-pdf:'; then
            say "the scheduler answers and has the queue $queue; PDF files go to $(pdf_dir)"
            exit 0
        fi
        say "starting the scheduler and adding the queue $queue needs root (sudo $0 start)"
        exit 1
    fi
    local missing=()
    for program in cupsd lpadmin lpoptions lp lpstat; do
        command -v "$program" >/dev/null || missing+=("$program")
    done
    [ -x /usr/lib/cups/backend/cups-pdf ] && [ -f "$ppd" ] || missing+=(cups-pdf)
    [ -x /usr/lib/cups/filter/texttopdf ] || missing+=(texttopdf)
    if [ ${#missing[@]} -gt 0 ]; then
        say "missing: ${missing[*]} (tools/setup.sh --tests installs them)"
        exit 1
    fi
    mkdir -p "$state"

    if ! scheduler_answers; then
        # The directories a packaged cupsd gets from systemd.
        mkdir -p /run/cups /var/spool/cups/tmp /var/cache/cups
        setsid cupsd -f </dev/null >>"$state/cupsd.log" 2>&1 &
        echo $! >"$state/cupsd.pid"
        if ! wait_for 30 scheduler_answers; then
            say "cupsd did not answer within 30 s"
            tail -n 20 "$state/cupsd.log" /var/log/cups/error_log >&2 2>/dev/null || true
            exit 1
        fi
    fi

    if ! lpstat -v "$queue" >/dev/null 2>&1; then
        local output
        # A4: the text filter prints 6 lines per inch over the whole page
        # (cups-pdf has no margins), 70 lines on A4 and 66 on US Letter; the
        # longest printouts are 70 lines (a LASER PRINTER illustration with a
        # short column), so only A4 holds each on one sheet. The paper size
        # is set here rather than left to the machine's (/etc/papersize).
        # lpadmin warns that PPD files are deprecated; cups-pdf has nothing else.
        if ! output=$(lpadmin -p "$queue" -E -v cups-pdf:/ -P "$ppd" -o PageSize=A4 \
                -o pdftops-renderer-default=pdftocairo -o printer-is-shared=no 2>&1); then
            say "lpadmin failed: $output"
            exit 1
        fi
        touch "$state/queue"
    fi
    add_margin_queues
    if [ ! -e "$state/lpoptions" ]; then
        # The default destination is kept in the user's lpoptions file (root's
        # is ~/.cups/lpoptions); stop puts back what was there.
        local file=${HOME:-/root}/.cups/lpoptions
        if [ -f "$file" ]; then cp -p "$file" "$state/lpoptions"; else echo none >"$state/lpoptions"; fi
    fi
    lpoptions -d "$queue" >/dev/null
    wait_for 10 lpstat -a "$queue" >/dev/null 2>&1 || { say "queue $queue does not accept jobs"; exit 1; }
    say "default destination $queue; its PDF files for $(id -un) go to $(pdf_dir)"
}

# The generic PostScript description with one paper as the default and the
# printable areas of Letter and A4 set to 1/4" left and right, 1/2" top and
# bottom (in points from the lower left: llx lly urx ury).
margin_ppd() {  # page size
    /usr/lib/cups/daemon/cups-driverd cat drv:///sample.drv/generic.ppd 2>/dev/null |
        sed -e "s|^\*DefaultPageSize: .*|*DefaultPageSize: $1|" \
            -e "s|^\*DefaultPageRegion: .*|*DefaultPageRegion: $1|" \
            -e "s|^\*DefaultImageableArea: .*|*DefaultImageableArea: $1|" \
            -e "s|^\*DefaultPaperDimension: .*|*DefaultPaperDimension: $1|" \
            -e 's|^\*ImageableArea Letter/US Letter: .*|*ImageableArea Letter/US Letter: "18 36 594 756"|' \
            -e 's|^\*ImageableArea A4/A4: .*|*ImageableArea A4/A4: "18 36 577 806"|' \
            -e "s|^\*NickName: .*|*NickName: \"Generic PostScript Printer, $1, office margins\"|"
}

add_margin_queues() {
    local name size output
    for name in "${margin_queues[@]}"; do
        size=${name#PDF-}
        if [ ! -f "/etc/cups/cups-pdf-$name.conf" ]; then
            # Label 2: each file named with its job's number, never overwritten.
            printf 'Out /var/spool/cups-pdf-%s/${USER}\nLabel 2\nGrp lpadmin\nDecodeHexStrings 1\n' \
                "$name" >"/etc/cups/cups-pdf-$name.conf"
            touch "$state/conf-$name"
        fi
        lpstat -v "$name" >/dev/null 2>&1 && continue
        margin_ppd "$size" >"$state/$name.ppd"
        if ! grep -q '"18 36 ' "$state/$name.ppd"; then
            say "cannot make the printer description for $name (cups-driverd, sample.drv)"
            exit 1
        fi
        if ! output=$(lpadmin -p "$name" -E -v "cups-pdf:/$name" -P "$state/$name.ppd" \
                -o printer-is-shared=no 2>&1); then
            say "lpadmin failed for $name: $output"
            exit 1
        fi
        touch "$state/queue-$name"
        wait_for 10 lpstat -a "$name" >/dev/null 2>&1 || { say "queue $name does not accept jobs"; exit 1; }
        say "queue $name; its PDF files for $(id -un) go to $(pdf_dir "" "$name")"
    done
}

stop() {
    [ -d "$state" ] || exit 0
    local name
    for name in "${margin_queues[@]}"; do
        if [ -f "$state/queue-$name" ] && scheduler_answers; then lpadmin -x "$name" || true; fi
        if [ -f "$state/conf-$name" ]; then rm -f "/etc/cups/cups-pdf-$name.conf"; fi
    done
    if [ -f "$state/queue" ] && scheduler_answers; then
        lpadmin -x "$queue" || true
    fi
    if [ -f "$state/lpoptions" ]; then
        local file=${HOME:-/root}/.cups/lpoptions
        if [ "$(cat "$state/lpoptions")" = none ]; then
            rm -f "$file"
            rmdir "${file%/*}" 2>/dev/null || true
        else
            mkdir -p "${file%/*}"
            cp -p "$state/lpoptions" "$file"
        fi
    fi
    if [ -f "$state/cupsd.pid" ]; then
        local pid
        pid=$(cat "$state/cupsd.pid")
        # Only the cupsd that start ran, by its process id.
        if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = cupsd ] && kill "$pid" 2>/dev/null; then
            wait_for 30 gone "$pid" || kill -KILL "$pid" 2>/dev/null || true
        fi
    fi
    rm -rf "$state"
}

case "${1:-}" in
    start) start ;;
    stop) stop ;;
    pdf-dir) pdf_dir "${2:-}" "${3:-}" ;;
    *) echo "usage: $0 start|stop|pdf-dir [user] [queue]" >&2; exit 2 ;;
esac
