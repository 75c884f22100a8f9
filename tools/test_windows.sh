#!/usr/bin/env bash
# The Windows build and its tests: cross-compiles both programs and the unit
# tests with MinGW-w64, checks that the programs import only Windows' own
# DLLs, runs the unit tests under Wine, then, from the native test binary,
# the same scripted sessions on the POSIX and the Windows build (every one
# must give the same output, exit status and files), fifty hand-overs with
# their process count, and the keyboard runs in tmux.
#   WINDOWS_BUILD  the Windows build directory (build-windows)
#   POSIX_BUILD    the native build whose test binary runs the comparisons (build)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
windows_build=${WINDOWS_BUILD:-build-windows}
posix_build=${POSIX_BUILD:-build}

cmake -S . -B "$windows_build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DVOLDRIN_WERROR=ON -DVOLDRIN_TESTS=ON >/dev/null
cmake --build "$windows_build" -j "$jobs"

# No runtime DLL of the compiler (libstdc++, libgcc, libwinpthread) may be
# needed: only the system's own.
for program in VOLDRIN VOLDRINM; do
    imports=$(x86_64-w64-mingw32-objdump -p "$windows_build/$program.exe" | awk '/DLL Name:/ {print $3}')
    echo "$program.exe imports:" $imports
    if grep -iqE '^lib|stdc\+\+|gcc|pthread' <<<"$imports"; then
        echo "$program.exe needs a DLL that Windows does not have" >&2
        exit 1
    fi
done

# Both programs carry the planner's icon, version information and manifest.
for program in VOLDRIN VOLDRINM; do
    resources=$(wrestool -l "$windows_build/$program.exe")
    for kind in 'type=group_icon' 'type=version' '--type=24 --name=1'; do
        grep -qF -- "$kind" <<<"$resources" || { echo "$program.exe has no resource $kind" >&2; exit 1; }
    done
done

# One Wine prefix for the run, made once (the first start takes a few
# seconds); its server stays up for the run, so each program starts at once.
export WINEDEBUG=-all
export WINEPREFIX="$PWD/$windows_build/wine-prefix"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i </dev/null >/dev/null 2>&1
    wineserver -w
fi
wineserver -p 2>/dev/null || true
trap 'wineserver -k 2>/dev/null || true' EXIT

# The help is the Windows build's own: what it reads, nothing it ignores.
help=$(wine "$windows_build/VOLDRIN.exe" '/?' </dev/null)
for word in --print-to VOLDRIN_PRINT_TO 'default Windows printer'; do
    grep -qF -- "$word" <<<"$help" || { echo "VOLDRIN.exe /? does not name $word" >&2; exit 1; }
done
if grep -qE 'lp\(|LPDEST|PRINTER |VOLDRIN_PRINT_FORMAT|man ' <<<"$help"; then
    echo "VOLDRIN.exe /? names what the Windows build does not read" >&2
    exit 1
fi

# The unit and memory file system tests.
wine "$windows_build/tests/voldrin_tests.exe" </dev/null

# The native test binary runs the Windows build beside the POSIX one.
cmake -S . -B "$posix_build" -G Ninja -DVOLDRIN_WERROR=ON -DVOLDRIN_TESTS=ON >/dev/null
cmake --build "$posix_build" -j "$jobs" --target voldrin_tests
VOLDRIN_WINDOWS_BUILD="$PWD/$windows_build" VOLDRIN_WINDOWS_REQUIRED=1 \
    "$posix_build/tests/voldrin_tests" --gtest_filter='WindowsDifferential.*:WindowsInTmux.*:CleanEndEndToEnd.Windows*:TrustBoundaryEndToEnd.Windows*' </dev/null
