#!/usr/bin/env bash
# Runs the tests. Installs what they need first when it is missing
# (tools/setup.sh --tests: as root, or through sudo), and asks for no input.
#   tools/test.sh           everything: the sources' layout and layers, then
#                           the plain build, the build with the address and
#                           undefined behaviour sanitizers and a clang build,
#                           each with all its tests, two runs of the printing
#                           tests through CUPS side by side, then the Windows
#                           build under Wine (its tests, the same sessions
#                           compared with the plain build, the session lock,
#                           printing and the installer), and clang-tidy on
#                           the programs' sources of both
#   tools/test.sh --quick   one build (build/) and every test not labelled
#                           slow: the edit-build-test loop, about a minute
set -euo pipefail
cd "$(dirname "$0")/.."
quick=
case "${1:-}" in
    "") ;;
    --quick) quick=1 ;;
    *) echo "usage: $0 [--quick]" >&2; exit 2 ;;
esac
bash tools/setup.sh --tests </dev/null
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

# Configures and builds one variant with its tests: directory, sanitizers
# (ON or OFF), compiler. Warnings fail the build.
build() {
    CXX=$3 cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVOLDRIN_SANITIZE="$2" -DVOLDRIN_WERROR=ON -DVOLDRIN_TESTS=ON >/dev/null
    cmake --build "$1" -j "$jobs"
}

if [ -n "$quick" ]; then
    build build OFF g++
    ctest --test-dir build --output-on-failure -j "$jobs" -LE slow </dev/null
    exit 0
fi

# The sources in the project's one layout (.clang-format), every include
# running from a folder to one below it, and every POSIX file built from
# POSIX.1-2008 alone.
git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format --dry-run --Werror
bash tools/check_layers.sh
bash tools/check_posix_sources.sh
# A clang build runs the tests too when clang is there.
variants="build:OFF:g++ build-sanitize:ON:g++"
if command -v clang++ >/dev/null; then variants="$variants build-clang:OFF:clang++"; fi
for variant in $variants; do
    IFS=: read -r dir sanitize compiler <<<"$variant"
    build "$dir" "$sanitize" "$compiler"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" </dev/null
done
bash tools/test_cups_side_by_side.sh build </dev/null
# The Windows build, compared with the plain build above.
bash tools/test_windows.sh </dev/null
# No function of the programs over the complexity limit (.clang-tidy), on
# either platform.
bash tools/tidy.sh build build-windows
bash tools/test_windows_session_lock.sh build-windows build </dev/null
bash tools/test_windows_anchor.sh build-windows </dev/null
bash tools/test_windows_printing.sh build build-windows </dev/null
bash tools/test_windows_package.sh build-windows </dev/null
