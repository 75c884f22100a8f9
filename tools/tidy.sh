#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy: no function over a cognitive complexity of
# 25) on the programs' sources: the POSIX files with the compile commands of
# a native build, and, when a Windows build is named, the Windows files with
# its commands and the cross compiler's headers.
#   tools/tidy.sh POSIX_BUILD [WINDOWS_BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
posix_build=${1:?usage: tools/tidy.sh POSIX_BUILD [WINDOWS_BUILD]}
windows_build=${2:-}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
command -v clang-tidy >/dev/null || { echo "tidy: clang-tidy is not installed" >&2; exit 1; }
sources() {  # the programs' sources of one platform: not tests, not the other platform's
    git ls-files 'platform/*.cpp' 'storage/*.cpp' 'print/*.cpp' 'print/*.c' 'console/*.cpp' \
        'module/*.cpp' 'shell/*.cpp' | grep -v '_test\.cpp$' | grep -v "_$1\.cpp$"
}
# Only the checks count: compiler warnings (of options clang does not know,
# of code for the other compiler) are no finding.
quiet=(--quiet --extra-arg=-w)
status=0
sources windows | xargs -n 4 -P "$jobs" clang-tidy -p "$posix_build" "${quiet[@]}" || status=1
if [ -n "$windows_build" ]; then
    headers=$(ls -d /usr/lib/gcc/x86_64-w64-mingw32/*-win32/include/c++ | head -n 1)
    git ls-files '*_windows.cpp' | grep -v '_test\.cpp$' | grep -v '^tests/' |
        xargs -n 4 -P "$jobs" clang-tidy -p "$windows_build" "${quiet[@]}" \
            --extra-arg=--target=x86_64-w64-mingw32 --extra-arg=-isystem"$headers" \
            --extra-arg=-isystem"$headers/x86_64-w64-mingw32" || status=1
fi
exit $status
