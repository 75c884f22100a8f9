#!/usr/bin/env bash
# The README's commands on a fresh machine: a minimal root of a Debian or
# Ubuntu release with nothing but git added.
#   tools/try_fresh_machine.sh [--tests] [release]    (as root)
# release: bookworm (Debian 12, the default), jammy (Ubuntu 22.04) or noble
# (Ubuntu 24.04). Makes the root with debootstrap in a temporary directory,
# installs git there, clones this checkout's last commit into it and runs
# tools/run.sh, its answers piped (Return for the REGULAR program, 5 to
# leave): the build must pass, the planner must reach its closing screen and
# `git status` must stay clean. With --tests, tools/test.sh --quick after it.
# Needs the network (the release's mirror) and debootstrap; where the root
# cannot be made (no mirror answers) it exits with status 77. What the
# commands print goes to a log, shown when they fail. The root's mounts
# (/proc, /dev) are made in a mount namespace of their own and end with it;
# the root is removed at the end unless KEEP_ROOT=1.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
say() { echo "try_fresh_machine: $*" >&2; }

tests=
[ "${1:-}" = --tests ] && { tests=1; shift; }
release=${1:-bookworm}
options=(--variant=minbase)
case "$release" in
    bookworm) mirror=http://deb.debian.org/debian ;;
    jammy | noble)
        mirror=http://archive.ubuntu.com/ubuntu
        # The tests' packages (Wine, NSIS, MinGW-w64) are in universe.
        options+=("--components=main,universe")
        if [ ! -f /usr/share/keyrings/ubuntu-archive-keyring.gpg ]; then
            say "no Ubuntu keyring here (ubuntu-keyring): the packages are not verified"
            options+=(--no-check-gpg)
        fi
        ;;
    *) echo "usage: $0 [--tests] [bookworm|jammy|noble]" >&2; exit 2 ;;
esac
[ "$(id -u)" -eq 0 ] || { say "debootstrap and chroot need root"; exit 1; }
command -v debootstrap >/dev/null || { say "debootstrap is not installed"; exit 1; }
# An older debootstrap knows the newer Ubuntu releases by the script they share.
script=()
[ -e "/usr/share/debootstrap/scripts/$release" ] || script=(/usr/share/debootstrap/scripts/gutsy)

fresh=$(mktemp -d /tmp/fresh-XXXXXX)
log=$fresh.log
finish() {
    if [ -n "${KEEP_ROOT:-}" ]; then say "the root stays in $fresh"; else rm -rf "$fresh"; fi
    rm -f "$log"
}
trap finish EXIT
chmod 0755 "$fresh"
start=$SECONDS
if ! debootstrap "${options[@]}" "$release" "$fresh" "$mirror" "${script[@]}" >"$log" 2>&1; then
    tail -n 20 "$log" >&2
    say "debootstrap could not make the $release root from $mirror"
    exit 77
fi
say "$release root made in $((SECONDS - start)) s"
git clone -q "$root" "$fresh/root/src"
cp /etc/resolv.conf "$fresh/etc/resolv.conf"

# The commands inside the root, as a user with only git would type them.
cat >"$fresh/root/try.sh" <<EOF
set -e
export DEBIAN_FRONTEND=noninteractive JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
apt-get update -q >/dev/null
apt-get install -y -q git >/dev/null
cd /root/src
printf '\n5\n' | tools/run.sh >/root/screen
grep -q 'You may turn off your system' /root/screen || { echo "the planner did not reach its end" >&2; exit 1; }
[ -z "\$(git status --porcelain)" ] || { echo "git status is not clean:" >&2; git status --short >&2; exit 1; }
echo "try_fresh_machine: tools/run.sh built and ran the planner; git status is clean" >&2
if [ -n "$tests" ]; then tools/test.sh --quick </dev/null; fi
EOF
start=$SECONDS
# The root a mount point of its own, as on a machine, so that the print
# tests can make their mount namespaces inside it.
unshare -m --propagation private sh -c '
    mount --bind "$1" "$1" && mount -t proc proc "$1/proc" && mount --rbind /dev "$1/dev" &&
    exec chroot "$1" /usr/bin/env -i HOME=/root TERM=dumb PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        bash /root/try.sh' sh "$fresh" </dev/null >"$log" 2>&1 || {
    tail -n 40 "$log" >&2
    say "$release: failed"
    exit 1
}
grep '^try_fresh_machine: ' "$log" >&2 || true
say "$release: passed in $((SECONDS - start)) s after the root was made"
