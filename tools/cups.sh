#!/usr/bin/env bash
# A private CUPS scheduler with PDF queues, for printing tests and for trying
# the printouts without paper. Everything it has lives in one directory:
#   tools/cups.sh start DIR   (as root) start a cupsd of its own in DIR: its
#                             configuration, spool, cache, logs, state, its
#                             socket DIR/cups.sock (no network port) and the
#                             PDF files its queues write; print, as shell
#                             commands, the environment that sends lp and the
#                             planner there (eval "$(tools/cups.sh start DIR)")
#   tools/cups.sh stop DIR    stop the cupsd that start ran in DIR
#   tools/cups.sh pdf-dir DIR [queue]
#                             print the directory where the queue (default PDF)
#                             writes its PDF files
# The machine's own print service, its queues and its default destination are
# never asked, started, stopped or changed, and nothing is written outside DIR:
# two scheduler in two directories run side by side.
#
# The queues: PDF, a cups-pdf queue on A4 paper and the scheduler's default
# destination, and PDF-Letter and PDF-A4, two cups-pdf queues with a real
# printer's margins, made from CUPS's generic PostScript printer description
# with the printable area of Letter and A4 changed to a quarter inch left and
# right and half an inch top and bottom, as office laser printers declare.
# Each writes its files to DIR/pdf/QUEUE, named after the job's title and its
# number ("stdin-job_3.pdf"), never overwritten.
#
# cups-pdf reads its settings from /etc/cups/cups-pdf.conf (cups-pdf:/) or
# /etc/cups/cups-pdf-NAME.conf (cups-pdf:/NAME), a path built in, and runs
# only as root. So the scheduler runs as root in a mount namespace of its own
# (unshare) in which DIR/etc is mounted over /etc/cups: there, and only there,
# /etc/cups holds this scheduler's files and cups-pdf finds its settings in
# DIR. The filters run as the user lp, so DIR and the directories above it
# must be open to others (mode 0711 or more).
# Where the scheduler cannot run (not root, no mount namespace, a package
# missing), start says why and exits with status 77, which tests take as a
# reason to skip.
# With VOLDRIN_CUPS_OWNER set to a process id, the scheduler is stopped once
# that process has ended, so that a test killed part way leaves none behind.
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

say() { echo "cups.sh: $*" >&2; }

# Not possible here: the caller may skip.
unavailable() {
    say "$*"
    exit 77
}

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

# The directory, absolute, without a trailing slash.
directory() {  # dir
    [ -n "$1" ] || { echo "usage: $0 start|stop|pdf-dir DIR [queue]" >&2; exit 2; }
    mkdir -p "$1"
    (cd "$1" && pwd -P)
}

# The client tools with this scheduler's environment.
client() { CUPS_SERVER=$dir/cups.sock CUPS_SERVERROOT=$dir/client "$@"; }
scheduler_answers() { client lpstat -r 2>/dev/null | grep -q 'scheduler is running'; }

# The process id of the cupsd that start ran in the directory, if it runs.
running_cupsd() {
    local pid
    pid=$(cat "$dir/cupsd.pid" 2>/dev/null) || return 1
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = cupsd ] && ! gone "$pid" && echo "$pid"
}

environment() {
    echo "export CUPS_SERVER='$dir/cups.sock'"
    echo "export CUPS_SERVERROOT='$dir/client'"
    echo "export LPDEST=$queue"
}

# cups-pdf's settings for a queue: its own output directory, each file named
# with its job's number (Label 2), its spool and log in the directory.
cups_pdf_conf() {  # queue
    printf '%s\n' "Out $dir/pdf/$1" "Spool $dir/cups-pdf/spool" "Log $dir/cups-pdf/log" \
        "GSTmp $dir/cups-pdf/tmp" "Label 2" "Grp root" "DecodeHexStrings 1"
}

configure() {
    rm -rf "${dir:?}/etc" "$dir/client" "$dir/spool" "$dir/cache" "$dir/state" "$dir/cups-pdf"
    mkdir -p "$dir/etc/ppd" "$dir/client" "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log" \
        "$dir/cups-pdf/spool" "$dir/cups-pdf/log" "$dir/cups-pdf/tmp"
    cat >"$dir/etc/cups-files.conf" <<EOF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
Printcap $dir/state/printcap
SystemGroup root
FileDevice No
EOF
    # Local clients only, through the socket; any of them may add queues and
    # jobs without a password: the socket lies in a directory of the test's.
    cat >"$dir/etc/cupsd.conf" <<EOF
Listen $dir/cups.sock
Browsing No
BrowseLocalProtocols none
DefaultShared No
WebInterface No
LogLevel warn
MaxLogSize 0
PreserveJobHistory No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
    # Raw jobs (application/octet-stream) pass unfiltered, as with the
    # packaged scheduler's /etc/cups/raw.types and raw.convs.
    echo 'application/octet-stream' >"$dir/etc/raw.types"
    printf 'application/octet-stream\tapplication/vnd.cups-raw\t0\t-\n' >"$dir/etc/raw.convs"
    cups_pdf_conf "$queue" >"$dir/etc/cups-pdf.conf"
    local name
    for name in "$queue" "${margin_queues[@]}"; do
        [ "$name" = "$queue" ] || cups_pdf_conf "$name" >"$dir/etc/cups-pdf-$name.conf"
        mkdir -p "$dir/pdf/$name"
    done
    echo "Default $queue" >"$dir/client/lpoptions"
    # Open to the filters (user lp) and to a user who prints here.
    chmod 0755 "$dir" "$dir/pdf" "$dir/pdf"/*
}

start() {
    [ "$(id -u)" -eq 0 ] ||
        unavailable "a private scheduler with cups-pdf queues needs root (cups-pdf runs only as root)"
    local missing=() program
    for program in cupsd lpadmin lp lpstat unshare; do
        command -v "$program" >/dev/null || missing+=("$program")
    done
    [ -x /usr/lib/cups/backend/cups-pdf ] && [ -f "$ppd" ] || missing+=(cups-pdf)
    [ -x /usr/lib/cups/filter/texttopdf ] || missing+=(texttopdf)
    [ -x /usr/lib/cups/daemon/cups-driverd ] || missing+=(cups-driverd)
    [ -d /etc/cups ] || missing+=(/etc/cups)
    [ ${#missing[@]} -eq 0 ] || unavailable "missing: ${missing[*]} (tools/setup.sh --tests installs them)"
    unshare -m true 2>/dev/null || unavailable "cannot make a mount namespace (unshare -m)"
    [ ${#dir} -le 90 ] || { say "the directory's path is too long for a socket: $dir"; exit 1; }
    case "$dir" in *"'"* | *[[:space:]]*) say "no quotes or blanks in the directory, please: $dir"; exit 1 ;; esac
    local up=$dir
    while [ "$up" != / ] && [ -n "$up" ]; do
        up=${up%/*}
        [ -n "$up" ] || up=/
        if [ "$(stat -c %A "$up" | cut -c10)" != x ] && [ "$(stat -c %A "$up" | cut -c10)" != t ]; then
            say "the filters (user lp) cannot reach $dir: $up is closed to others (chmod o+x $up)"
            exit 1
        fi
    done

    if running_cupsd >/dev/null; then
        environment
        return
    fi
    configure
    # Only this process and its children see DIR/etc as /etc/cups.
    setsid unshare -m --propagation private sh -c \
        'mount --bind "$1/etc" /etc/cups && exec cupsd -f -c "$1/etc/cupsd.conf" -s "$1/etc/cups-files.conf"' \
        sh "$dir" </dev/null >>"$dir/log/cupsd.log" 2>&1 &
    local pid=$!
    echo "$pid" >"$dir/cupsd.pid"
    if ! wait_for 30 scheduler_answers; then
        say "cupsd did not answer within 30 s"
        tail -n 20 "$dir/log/cupsd.log" "$dir/log/error_log" >&2 2>/dev/null || true
        kill "$pid" 2>/dev/null || true
        exit 1
    fi
    if [ -n "${VOLDRIN_CUPS_OWNER:-}" ]; then
        # Stops the scheduler once its owner has ended.
        setsid bash -c 'while kill -0 "$1" 2>/dev/null && kill -0 "$2" 2>/dev/null; do sleep 1; done
                        kill "$2" 2>/dev/null' sh "$VOLDRIN_CUPS_OWNER" "$pid" \
            </dev/null >/dev/null 2>&1 &
        echo $! >"$dir/watcher.pid"
    fi

    local output
    # A4: the text filter prints 6 lines per inch over the whole page
    # (cups-pdf has no margins), 70 lines on A4 and 66 on US Letter; the
    # longest printouts are 70 lines (a LASER PRINTER illustration with a
    # short column), so only A4 holds each on one sheet. The paper size
    # is set here rather than left to the machine's (/etc/papersize).
    # lpadmin warns that PPD files are deprecated; cups-pdf has nothing else.
    if ! output=$(client lpadmin -p "$queue" -E -v cups-pdf:/ -P "$ppd" -o PageSize=A4 \
            -o pdftops-renderer-default=pdftocairo -o printer-is-shared=no 2>&1); then
        say "lpadmin failed: $output"
        exit 1
    fi
    client lpadmin -d "$queue"
    add_margin_queues
    for name in "$queue" "${margin_queues[@]}"; do
        wait_for 10 client lpstat -a "$name" >/dev/null 2>&1 || { say "queue $name does not accept jobs"; exit 1; }
    done
    say "private scheduler at $dir/cups.sock; default $queue; PDF files go to $dir/pdf/QUEUE"
    environment
}

# The generic PostScript description with one paper as the default and the
# printable areas of Letter and A4 set to 1/4" left and right, 1/2" top and
# bottom (in points from the lower left: llx lly urx ury).
margin_ppd() {  # page size
    CUPS_CACHEDIR=$dir/cache CUPS_SERVERROOT=$dir/etc \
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
        margin_ppd "$size" >"$dir/cache/$name.ppd"
        if ! grep -q '"18 36 ' "$dir/cache/$name.ppd"; then
            say "cannot make the printer description for $name (cups-driverd, sample.drv)"
            exit 1
        fi
        if ! output=$(client lpadmin -p "$name" -E -v "cups-pdf:/$name" -P "$dir/cache/$name.ppd" \
                -o printer-is-shared=no 2>&1); then
            say "lpadmin failed for $name: $output"
            exit 1
        fi
    done
}

stop() {
    local pid
    if [ -f "$dir/watcher.pid" ]; then
        pid=$(cat "$dir/watcher.pid")
        # The watcher is a bash of this script's own; only by its process id.
        if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = bash ]; then kill "$pid" 2>/dev/null || true; fi
        rm -f "$dir/watcher.pid"
    fi
    if pid=$(running_cupsd); then
        kill "$pid" 2>/dev/null || true
        wait_for 30 gone "$pid" || kill -KILL "$pid" 2>/dev/null || true
    fi
    rm -f "$dir/cupsd.pid"
}

command=${1:-}
dir=$(directory "${2:-}")
case "$command" in
    start) start ;;
    stop) stop ;;
    pdf-dir) echo "$dir/pdf/${3:-$queue}" ;;
    *) echo "usage: $0 start|stop|pdf-dir DIR [queue]" >&2; exit 2 ;;
esac
