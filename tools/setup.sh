#!/usr/bin/env bash
# Installs the Debian or Ubuntu packages the planner needs and that are missing:
#   tools/setup.sh           what building needs (tools/run.sh runs this)
#   tools/setup.sh --tests   and what every test needs (tools/test.sh, CI)
# As root it runs apt-get; otherwise through sudo (which may ask for your
# password). Where it can do neither, it prints the packages to install and
# fails. apt-get runs without questions and without the recommended extras.
set -euo pipefail

# One package a line: the package, then a command, or a file (a path, which may
# hold a wildcard), whose presence means the package is not needed, so that a
# tool installed some other way counts too.
build_packages=(
    "cmake                    cmake"
    "ninja-build              ninja"
    "g++                      g++"
    # The paper helper (print/voldrin_paper.c) is linked with the printing
    # system's client library; without it the printouts go on the locale's
    # paper.
    "libcups2-dev             /usr/include/cups/cups.h"
)
test_packages=(
    "libgtest-dev             /usr/include/gtest/gtest.h"
    "tmux                     tmux"
    # A test kills a save part way with strace.
    "strace                   strace"
    # The source's one layout, checked before the builds.
    "clang-format             clang-format"
    # The fuzz targets and a build of the tests: clang, with libFuzzer and the
    # sanitizer runtimes.
    "clang                    clang++"
    "libclang-rt-dev          /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a"
    # The package check: dpkg-shlibdeps and file compute the package's Depends.
    "dpkg-dev                 dpkg-shlibdeps"
    "file                     file"
    # The package's policy check (tools/check_deb.sh).
    "lintian                  lintian"
    # Printing through a real scheduler to a PDF queue (tools/cups.sh), and
    # reading the PDFs back.
    "cups                     /usr/sbin/cupsd"
    "cups-client              lpadmin"
    "printer-driver-cups-pdf  /usr/lib/cups/backend/cups-pdf"
    "poppler-utils            pdftotext"
    # Checking the structure of the PDF files the planner writes.
    "qpdf                     qpdf"
    # The Windows build, its tests under Wine, its installer and zip.
    "g++-mingw-w64-x86-64     x86_64-w64-mingw32-g++-posix"
    "wine64                   /usr/lib/wine/wine64"
    "wine                     /usr/bin/wine"
    "nsis                     makensis"
    # Reading the programs' and the installer's resources (icon, version,
    # manifest).
    "icoutils                 wrestool"
    # The installer's own pages, under Wine on a display of the test's own.
    "xvfb                     Xvfb"
    "zip                      zip"
    "unzip                    unzip"
    # The manual as text for the Windows package.
    "groff-base               groff"
)

case "${1:-}" in
    "") wanted=("${build_packages[@]}") ;;
    --tests) wanted=("${build_packages[@]}" "${test_packages[@]}") ;;
    *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac

present() {  # command, or path with wildcards
    case "$1" in
        */*) compgen -G "$1" >/dev/null ;;
        *) command -v "$1" >/dev/null ;;
    esac
}

missing=()
for line in "${wanted[@]}"; do
    read -r package check <<<"$line"
    present "$check" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null && { sudo -n true 2>/dev/null || { : </dev/tty; } 2>/dev/null; }; then
    # Without a password, or with a terminal to ask for it on.
    as_root=(sudo)
else
    as_root=(none)
fi
if [ "${as_root[*]}" = none ] || ! command -v apt-get >/dev/null; then
    echo "These packages are missing: ${missing[*]}" >&2
    echo "Install them (on Debian or Ubuntu: sudo apt-get install ${missing[*]}), then run this again." >&2
    exit 1
fi

echo "setup.sh: installing ${missing[*]}" >&2
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q </dev/null >&2
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null >&2
