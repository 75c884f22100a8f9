#!/usr/bin/env bash
# Builds the Debian package from a Release build (warnings are errors) and
# checks it without installing it: the control fields, the files it holds, and
# a short session of the extracted programs, started from another directory,
# that prints the illustration through a fake `lp`.
#   tools/check_deb.sh [build-dir]     (default build-deb)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-deb}"
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOLDRIN_TESTS=OFF \
    -DVOLDRIN_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)

debs=("$build"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "expected one .deb in $build" >&2; exit 1; }
deb="${debs[0]}"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

field() { dpkg-deb --field "$deb" "$1"; }
package=$(field Package)
version=$(field Version)
arch=$(dpkg --print-architecture)

# Control fields.
[ "$package" = "$(echo "$package" | tr '[:upper:]' '[:lower:]')" ] || fail "package name not lower case: $package"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture $(field Architecture), machine $arch"
libc6='(^|[ ,])libc6([ ,(]|$)'
[[ "$(field Depends)" =~ $libc6 ]] || fail "Depends lacks libc6: $(field Depends)"
# The paper helper is linked with the printing system's client library.
libcups='(^|[ ,])libcups2([ ,(]|$)'
[[ "$(field Depends)" =~ $libcups ]] || fail "Depends lacks libcups2: $(field Depends)"
[ "$(field Recommends)" = "cups-client | cups-bsd" ] || fail "Recommends: $(field Recommends)"
[ "$(basename "$deb")" = "${package}_${version}_${arch}.deb" ] || fail "file name $(basename "$deb")"

# Files and their modes.
contents=$(dpkg-deb --contents "$deb")
expect_file() {  # mode path
    grep -Eq "^$1 root/root +[0-9]+ [0-9-]+ [0-9:]+ \./$2\$" <<<"$contents" || fail "missing $1 ./$2"
}
expect_file -rwxr-xr-x usr/bin/VOLDRIN
expect_file -rwxr-xr-x usr/bin/VOLDRINM
expect_file -rwxr-xr-x usr/libexec/voldrin/voldrin-paper
expect_file -rw-r--r-- usr/share/man/man1/VOLDRIN.1.gz
expect_file -rw-r--r-- "usr/share/doc/$package/copyright"
! grep -q '\.1$' <<<"$contents" || fail "uncompressed manual page in the package"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
gzip -t "$work/root/usr/share/man/man1/VOLDRIN.1.gz" || fail "manual page is not valid gzip"
gzip -dc "$work/root/usr/share/man/man1/VOLDRIN.1.gz" | grep -q '^\.TH VOLDRIN 1' || fail "manual page has no .TH VOLDRIN 1"

# A fake spooler that keeps each job.
mkdir -p "$work/bin" "$work/data"
cat >"$work/bin/lp" <<EOF
#!/bin/sh
cat >>"$work/lp-job"
EOF
chmod +x "$work/bin/lp"

# REGULAR, the module, Return for the print menu, Return to print the
# illustration, 3 back to the main menu without saving, 5 to exit.
status=0
(cd "$work/data" && printf '\n2\n\n\n3\n5\n' |
    PATH="$work/bin:/usr/bin:/bin" timeout 30 "$work/root/usr/bin/VOLDRIN" >"$work/screen" 2>&1) || status=$?
[ "$status" -eq 0 ] || fail "session exit status $status"
grep -q '^ You may turn off your system\. Thank You\.' "$work/screen" || fail "session did not reach the exit screen"
grep -Eq "^\* +Version ${version//./\\.} +\*\$" "$work/screen" || fail "the banner does not show Version $version"
grep -q 'CAPITAL NEEDS PLANNING' "$work/lp-job" 2>/dev/null || fail "no illustration printed"
[ -f "$work/data/OPNS.CTR" ] || fail "no OPNS.CTR in the directory the session ran from"
[ ! -e "$work/root/usr/bin/OPNS.CTR" ] || fail "OPNS.CTR written beside the programs"

if [ "$failures" -gt 0 ]; then
    echo "--- last screen lines:" >&2
    tail -n 20 "$work/screen" >&2
    exit 1
fi
echo "package check passed: $(basename "$deb")"
