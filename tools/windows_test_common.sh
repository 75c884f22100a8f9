# Sourced by the Windows test scripts (tools/test_windows_*.sh): Wine quiet,
# $wine, and the messages and polling they share.
export WINEDEBUG=-all
wine=$(command -v wine64 || command -v wine) || { echo "$(basename "$0"): no wine" >&2; exit 1; }

say() { echo "$(basename "$0" .sh): $*"; }

fail() {
    echo "$(basename "$0" .sh): $*" >&2
    exit 1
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

# Makes the Wine prefix $WINEPREFIX unless it is there.
ensure_prefix() {
    [ -d "$WINEPREFIX" ] || "$wine" wineboot -i >/dev/null 2>&1
}
