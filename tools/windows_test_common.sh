# Sourced by the Windows test scripts (tools/test_windows_*.sh): Wine quiet,
# $wine, and the messages, polling, tmux console and shortcut reading they
# share.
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

# A Windows path for a Linux one (Wine's drive Z: is the root).
windows_path() {
    echo "Z:${1//\//\\}"
}

# A tmux server of its own at the socket $pane_socket, with one 80x25 pane
# running a command in a directory, as a console user sees it (Wine gives a
# console program started in a terminal a console on that terminal).
pane() { env -u TMUX tmux -S "$pane_socket" "$@"; }
pane_open() {  # directory command
    command -v tmux >/dev/null || fail "tmux is not installed"
    pane new-session -d -x 80 -y 25 -c "$1" "$2"
}
pane_close() { pane kill-server 2>/dev/null || true; }
pane_text() { pane capture-pane -p; }
pane_shows() { pane_text | grep -qF -- "$1"; }
# Types the text as keys, literally.
pane_type() { pane send-keys -l "$1"; }

# One field of a shell link (.lnk): target, directory (the folder it starts
# in) or arguments.
shortcut_field() {  # file field
    perl -e '
        my ($file, $wanted) = @ARGV;
        open my $in, "<:raw", $file or die "$file: $!\n";
        local $/;
        my $link = <$in>;
        my $flags = unpack "V", substr($link, 0x14, 4);
        my $at = 0x4C;
        $at += 2 + unpack "v", substr($link, $at, 2) if $flags & 0x1;  # the item list
        my %field = (target => "");
        if ($flags & 0x2) {  # where the target is: its local path
            my $size = unpack "V", substr($link, $at, 4);
            my $path = unpack "V", substr($link, $at + 16, 4);
            $field{target} = unpack "Z*", substr($link, $at + $path);
            $at += $size;
        }
        for (["description", 0x4], ["relative", 0x8], ["directory", 0x10], ["arguments", 0x20]) {
            my ($name, $bit) = @$_;
            $field{$name} = "";
            next unless $flags & $bit;
            my $count = unpack "v", substr($link, $at, 2);
            $at += 2;
            my $width = $flags & 0x80 ? 2 : 1;
            my @chars = unpack($width == 2 ? "v*" : "C*", substr($link, $at, $count * $width));
            $field{$name} = join "", map { chr } grep { $_ } @chars;
            $at += $count * $width;
        }
        binmode STDOUT, ":utf8";
        print $field{$wanted}, "\n";
    ' "$1" "$2"
}
