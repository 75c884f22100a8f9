#!/usr/bin/env bash
# Checks the sources' layout and layers, then configures, builds and runs
# every test: the plain build, the build with the
# address and undefined behaviour sanitizers, a clang build, then the Windows
# build under Wine (its tests, the same sessions compared with the plain
# build, the session lock, printing and the installer). Installs what
# the tests need first when it is missing (tools/setup.sh --tests).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh --tests
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
# The sources in the project's one layout (.clang-format), and every include
# running from a folder to one below it.
git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format --dry-run --Werror
bash tools/check_layers.sh
# Warnings fail the build. A clang build runs the tests too when clang is there.
variants="build:OFF:g++ build-sanitize:ON:g++"
if command -v clang++ >/dev/null; then variants="$variants build-clang:OFF:clang++"; fi
for variant in $variants; do
    IFS=: read -r dir sanitize compiler <<<"$variant"
    CXX=$compiler cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVOLDRIN_SANITIZE="$sanitize" -DVOLDRIN_WERROR=ON >/dev/null
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
done
# The Windows build, compared with the plain build above.
bash tools/test_windows.sh
bash tools/test_windows_session_lock.sh build-windows build
bash tools/test_windows_anchor.sh build-windows
bash tools/test_windows_printing.sh build build-windows
bash tools/test_windows_package.sh build-windows
